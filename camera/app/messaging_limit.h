// The messaging video size limit, from an outside library that may be
// absent ("getMMSVideoSizeLimit.dll", function "mmsGetMOVideoSizeLimit": no
// arguments, the limit in bytes).
#pragma once

#include "handset/types.h"

// TRUE with the limit in KB (bytes >> 10, possibly 0) when the library and
// its function are there; FALSE otherwise. The library is freed again.
BOOL ReadMessagingLimitKb(DWORD *limitKb);
