// getMMSVideoSizeLimit: the largest video clip a multimedia message may carry.
// Callers load the library by name and look the function up, since handsets
// without messaging lack it.
#pragma once

#include "handset/module.h"
#include "handset/types.h"

extern "C" {
// The limit in bytes: the device setting mms-limit (decimal), 0 when that is
// not a number, at most 0xFFFFFFFF.
HANDSET_EXPORT DWORD mmsGetMOVideoSizeLimit();
}
