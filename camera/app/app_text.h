// A text of the program's resources by its id.
#pragma once

#include "handset/types.h"
#include "platform/classlib/wide_string.h"

inline CWideString AppText(UINT id)
{
    CWideString text;
    text.LoadString(id);
    return text;
}
