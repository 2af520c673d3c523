// The records WM_FILECHANGEINFO carries: one block each (the record, then
// its item strings), known to the layer until freed, so that a second free,
// a foreign pointer or a record dropped with its window is handled safely.
#pragma once

#include <cstddef>
#include <string>

#include "handset/shell.h"
#include "handset/types.h"

namespace handset::shell {

// What an event says about its item after the change.
struct ChangeEvent {
    LONG eventId = 0;
    std::u16string item1;
    std::u16string item2;
    DWORD attributes = 0;
    FILETIME modified{};
    ULONG fileSize = 0;
};

FILECHANGENOTIFY *NewChangeRecord(const ChangeEvent &event);
// False when the pointer is not a live record (nothing is freed then).
bool FreeChangeRecord(FILECHANGENOTIFY *record);
std::size_t LiveChangeRecords();

} // namespace handset::shell
