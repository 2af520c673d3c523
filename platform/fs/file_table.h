// The device's table of what the host file system cannot hold for a file or
// folder: its handset attributes and its creation time. Kept in
// ".handset/files" as a journal that every program appends to under a lock
// and reads on from where it stopped; compacted when it grows. Keys are
// "M/<host path inside the root>" (main memory) or "C/<inside the card>".
#pragma once

#include <string>

#include "handset/types.h"

namespace handset::fs {

struct FileRecord {
    DWORD attributes = 0;  // READONLY, HIDDEN, SYSTEM, ARCHIVE, TEMPORARY
    ULONGLONG created = 0; // FILETIME units
};

bool LookUpRecord(const std::string &root, const std::string &key, FileRecord *record);
void SetRecord(const std::string &root, const std::string &key, const FileRecord &record);
// The key and every key below it.
void RemoveRecords(const std::string &root, const std::string &key);
void MoveRecords(const std::string &root, const std::string &from, const std::string &to);

} // namespace handset::fs
