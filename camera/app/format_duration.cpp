/*
 * Splits a millisecond count into minutes, seconds and optional hundredths by integer division,
 * with no hours field.
 */
#include "camera/app/format_duration.h"

void FormatDuration(CWideString &out, DWORD milliseconds, BOOL withHundredths)
{
    if (withHundredths) {
        // Rounded as a whole before it is split, so 1996 ms is 00:02.00.
        unsigned long long hundredths = (static_cast<unsigned long long>(milliseconds) + 5) / 10;
        // 61234 ms makes 6123 hundredths: 1 minute, 61 % 60 = 1 second and 23, shown as 01:01.23.
        out.Format(u"%02d:%02d.%02d", static_cast<int>(hundredths / 6000), static_cast<int>(hundredths / 100 % 60),
                   static_cast<int>(hundredths % 100));
    } else {
        DWORD seconds = milliseconds / 1000;
        out.Format(u"%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    }
}
