/*
 * Converts between whole seconds since 1601 and the platform's time structures. Both constructors
 * let the platform check the value, join the two FILETIME halves and divide by the ticks in a
 * second; a refused value leaves m_seconds at 0. GetAsSystemTime multiplies back, and each field
 * getter repeats that conversion through Fields.
 */
#include "platform/classlib/time_value.h"

#include "handset/kernel.h"

namespace {
constexpr ULONGLONG kTicksPerSecond = 10000000; // FILETIME counts 100 ns

ULONGLONG TicksOf(const FILETIME &time) noexcept
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
} // namespace

CTimeValue::CTimeValue(const SYSTEMTIME &time) noexcept
{
    // The platform's calendar decides what a valid time is.
    FILETIME fileTime;
    if (SystemTimeToFileTime(&time, &fileTime)) m_seconds = static_cast<LONGLONG>(TicksOf(fileTime) / kTicksPerSecond);
}

CTimeValue::CTimeValue(const FILETIME &localFileTime) noexcept
{
    SYSTEMTIME check;
    if (FileTimeToSystemTime(&localFileTime, &check)) {
        m_seconds = static_cast<LONGLONG>(TicksOf(localFileTime) / kTicksPerSecond);
    }
}

BOOL CTimeValue::GetAsSystemTime(SYSTEMTIME &time) const noexcept
{
    // Zero and negative values both become tick 0, midnight on 1 January 1601; a value of 1
    // becomes 10000000 ticks, all in the low half.
    const ULONGLONG ticks = m_seconds > 0 ? static_cast<ULONGLONG>(m_seconds) * kTicksPerSecond : 0;
    FILETIME fileTime{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return FileTimeToSystemTime(&fileTime, &time);
}

namespace {
SYSTEMTIME Fields(const CTimeValue &value) noexcept
{
    SYSTEMTIME time{1601, 1, 1, 1, 0, 0, 0, 0};
    // Set again so that the result does not depend on what a failed conversion left in time.
    if (!value.GetAsSystemTime(time)) time = SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0};
    return time;
}
} // namespace

int CTimeValue::GetYear() const noexcept { return Fields(*this).wYear; }
int CTimeValue::GetMonth() const noexcept { return Fields(*this).wMonth; }
int CTimeValue::GetDay() const noexcept { return Fields(*this).wDay; }
int CTimeValue::GetHour() const noexcept { return Fields(*this).wHour; }
int CTimeValue::GetMinute() const noexcept { return Fields(*this).wMinute; }
int CTimeValue::GetSecond() const noexcept { return Fields(*this).wSecond; }
int CTimeValue::GetDayOfWeek() const noexcept { return Fields(*this).wDayOfWeek; }
