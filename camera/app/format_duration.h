// A duration as the on-screen display shows it.
#pragma once

#include "handset/types.h"
#include "platform/classlib/wide_string.h"

// "mm:ss.hh" with withHundredths (rounded to the nearest hundredth, the
// carry going into the seconds and minutes), else "mm:ss" (truncated).
// Minutes go beyond 99 as needed.
void FormatDuration(CWideString &out, DWORD milliseconds, BOOL withHundredths);
