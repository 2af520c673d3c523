/*
 * Builds the notification records that windows receive and keeps a set of the live ones.
 * NewChangeRecord enters a record in the set, and FreeChangeRecord frees only what it can take out
 * of it. One mutex guards the set for all threads.
 */
#include "change_records.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace handset::shell {

namespace {

struct Records {
    std::mutex mutex;
    std::unordered_set<FILECHANGENOTIFY *> live;
};

Records &TheRecords()
{
    // Never deleted, so records can still be freed while static objects are being destroyed at
    // exit.
    static auto *records = new Records;
    return *records;
}

} // namespace

FILECHANGENOTIFY *NewChangeRecord(const ChangeEvent &event)
{
    std::size_t units1 = event.item1.size() + 1;
    // Without a second item no space is taken and dwItem2 stays 0. For items of 2 and 4 units the
    // strings take 3 + 5 units, and the second starts at text + 3.
    std::size_t units2 = event.item2.empty() ? 0 : event.item2.size() + 1;
    std::size_t bytes = sizeof(FILECHANGENOTIFY) + (units1 + units2) * sizeof(WCHAR);
    void *block = std::malloc(bytes);
    if (!block) return nullptr;
    auto *record = new (block) FILECHANGENOTIFY{};
    auto *text = reinterpret_cast<WCHAR *>(record + 1);
    std::memcpy(text, event.item1.c_str(), units1 * sizeof(WCHAR));
    record->dwRefCount = 1;
    record->fci.cbSize = sizeof(FILECHANGEINFO);
    record->fci.wEventId = event.eventId;
    record->fci.uFlags = SHCNF_PATH;
    record->fci.dwItem1 = reinterpret_cast<DWORD_PTR>(text);
    if (units2) {
        std::memcpy(text + units1, event.item2.c_str(), units2 * sizeof(WCHAR));
        record->fci.dwItem2 = reinterpret_cast<DWORD_PTR>(text + units1);
    }
    record->fci.dwAttributes = event.attributes;
    record->fci.ftModified = event.modified;
    record->fci.nFileSize = event.fileSize;
    Records &records = TheRecords();
    std::lock_guard lock(records.mutex);
    records.live.insert(record);
    return record;
}

bool FreeChangeRecord(FILECHANGENOTIFY *record)
{
    {
        Records &records = TheRecords();
        std::lock_guard lock(records.mutex);
        // The pointer is only looked up, not followed. Of two threads freeing the same record, one
        // erases it and the other gets false.
        if (records.live.erase(record) == 0) return false;
    }
    record->~FILECHANGENOTIFY();
    std::free(record);
    return true;
}

std::size_t LiveChangeRecords()
{
    Records &records = TheRecords();
    std::lock_guard lock(records.mutex);
    return records.live.size();
}

} // namespace handset::shell
