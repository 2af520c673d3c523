// A search handle over entries another area lists itself (the storage-card
// enumeration), read with FindNextFileW and closed with FindClose like one
// of FindFirstFileW.
#pragma once

#include <vector>

#include "handset/fs.h"

namespace handset::fs {

// The first entry in *first; no entries: INVALID_HANDLE_VALUE with
// ERROR_NO_MORE_FILES.
HANDLE OpenSearchOver(std::vector<WIN32_FIND_DATAW> results, WIN32_FIND_DATAW *first);

} // namespace handset::fs
