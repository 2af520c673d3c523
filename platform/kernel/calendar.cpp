// The calendar calls: SYSTEMTIME <-> FILETIME (100 ns since 1601-01-01 UTC)
// in the proleptic Gregorian calendar, local time by the time-zone bias.
#include "handset/errors.h"
#include "handset/kernel.h"
#include "clock.h"

namespace {

// A tick is 100 ns, so a second has ten million.
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LONGLONG kTicksPerDay = 86400 * kTicksPerSecond;
constexpr ULONGLONG kFileTimeLimit = 0x8000000000000000ULL;  // FILETIME is a signed count
// 369 years of 365 days are 134685, plus 89 leap days: 92 years divisible by four, less 1700, 1800
// and 1900.
constexpr LONGLONG kDays1601To1970 = 134774;

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(LONGLONG year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(LONGLONG year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
LONGLONG DaysFromCivil(LONGLONG year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    year -= month <= 2;
    // Rounds down for negative years too, so yearOfEra stays within 0 to 399.
    const LONGLONG era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0 here. Five months from March have 153 days, and the formula spreads them
    // without a table: January is month 10, (153 * 10 + 2) / 5 = 306 days in.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1970-01-01 the era is 4 and dayOfEra 135080,
    // together 719468, so the result is 0.
    return era * 146097 + static_cast<LONGLONG>(dayOfEra) - 719468;
}

void CivilFromDays(LONGLONG days, LONGLONG *year, unsigned *month, unsigned *day)
{
    days += 719468;
    const LONGLONG era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the era's final
    // day, 146096, which would otherwise give year 400 instead of 399.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 306 gives 1532 / 153 = 10, which is January.
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    *month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    *year = static_cast<LONGLONG>(yearOfEra) + era * 400 + (*month <= 2);
}

ULONGLONG FromFileTime(const FILETIME &time)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME ToFileTime(ULONGLONG value)
{
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Splits the count into whole days and the ticks within the day. Callers keep value below 2^63,
// which ends in the year 30828, so the year fits a WORD.
void ToSystemTime(ULONGLONG value, SYSTEMTIME *out)
{
    const LONGLONG days = static_cast<LONGLONG>(value / kTicksPerDay);
    const LONGLONG inDay = static_cast<LONGLONG>(value % kTicksPerDay);
    LONGLONG year;
    unsigned month, day;
    CivilFromDays(days - kDays1601To1970, &year, &month, &day);
    out->wYear = static_cast<WORD>(year);
    out->wMonth = static_cast<WORD>(month);
    out->wDay = static_cast<WORD>(day);
    // 1601-01-01 was a Monday; Sunday is 0.
    out->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    out->wHour = static_cast<WORD>(inDay / (3600 * kTicksPerSecond));
    out->wMinute = static_cast<WORD>(inDay / (60 * kTicksPerSecond) % 60);
    out->wSecond = static_cast<WORD>(inDay / kTicksPerSecond % 60);
    // 10000 ticks make a millisecond; the remainder below that is dropped, so converting back can
    // give a slightly smaller time.
    out->wMilliseconds = static_cast<WORD>(inDay / 10000 % 1000);
}

// Shifts by the bias in minutes; false when the result leaves FILETIME's range.
bool Shift(const FILETIME *in, FILETIME *out, LONGLONG minutes)
{
    if (!in || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Read before the output is written, so in and out may be the same object.
    const LONGLONG value = static_cast<LONGLONG>(FromFileTime(*in));
    const LONGLONG delta = minutes * 60 * kTicksPerSecond;
    // Tests the range before adding, because signed overflow is undefined. With a shift of -60
    // minutes, a time less than one hour after the start of 1601 is refused, while exactly one
    // hour gives 0.
    if (value < 0 || (delta < 0 && value < -delta) || (delta > 0 && value > INT64_MAX - delta)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *out = ToFileTime(static_cast<ULONGLONG>(value + delta));
    return true;
}

} // namespace

// Keeps the low 32 bits, so the count wraps to 0; take differences by unsigned subtraction.
DWORD GetTickCount() { return static_cast<DWORD>(handset::clock::Now()); }

void GetSystemTime(LPSYSTEMTIME time)
{
    if (time) ToSystemTime(handset::clock::SystemTimeNow(), time);
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time) return;
    FILETIME utc = ToFileTime(handset::clock::SystemTimeNow()), local;
    // Falls back to UTC when the shifted time would leave the range, so the caller's structure is
    // filled either way.
    if (FileTimeToLocalFileTime(&utc, &local)) ToSystemTime(FromFileTime(local), time);
    else ToSystemTime(FromFileTime(utc), time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME *systemTime, LPFILETIME fileTime)
{
    if (!systemTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME &t = *systemTime;
    // The month is checked before DaysInMonth uses it. 30827 is the last year that fits completely
    // below 2^63 ticks, so the product further down cannot overflow. wDayOfWeek is ignored.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Moves the day count from 1970 to 1601, where FILETIME starts.
    const LONGLONG days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDays1601To1970;
    const LONGLONG seconds = days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    *fileTime = ToFileTime(static_cast<ULONGLONG>(seconds * kTicksPerSecond + t.wMilliseconds * 10000LL));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime)
{
    // The null tests come first, as the range test reads through the pointer.
    if (!fileTime || !systemTime || FromFileTime(*fileTime) >= kFileTimeLimit) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ToSystemTime(FromFileTime(*fileTime), systemTime);
    return TRUE;
}

// Local = UTC - bias.
BOOL FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime)
{
    // With a bias of 480 minutes, 12:00 UTC becomes 04:00 local. The bias is whatever the clock
    // reports at the call, regardless of the date being converted.
    return Shift(fileTime, localFileTime, -static_cast<LONGLONG>(handset::clock::TimeZoneBias()));
}

BOOL LocalFileTimeToFileTime(const FILETIME *localFileTime, LPFILETIME fileTime)
{
    // Adds the same bias back, so it undoes the conversion above as long as the bias has not
    // changed in between.
    return Shift(localFileTime, fileTime, handset::clock::TimeZoneBias());
}
