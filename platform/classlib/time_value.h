// CTimeValue: a calendar time as 64-bit whole seconds since 1601-01-01 00:00
// of the calendar it was made from (local time throughout), 0 meaning none.
// Made from a SYSTEMTIME or a local FILETIME; a value the calendar cannot
// hold gives 0. Milliseconds are dropped.
#pragma once

#include <compare>

#include "handset/types.h"

class CTimeValue {
public:
    constexpr CTimeValue() noexcept = default;
    constexpr explicit CTimeValue(LONGLONG seconds) noexcept : m_seconds(seconds) {}
    explicit CTimeValue(const SYSTEMTIME &time) noexcept;
    explicit CTimeValue(const FILETIME &localFileTime) noexcept;

    LONGLONG GetTime() const noexcept { return m_seconds; }
    BOOL IsNone() const noexcept { return m_seconds == 0; }

    // The calendar fields; a negative value (before 1601) gives those of none.
    BOOL GetAsSystemTime(SYSTEMTIME &time) const noexcept;
    int GetYear() const noexcept;
    int GetMonth() const noexcept;     // 1-12
    int GetDay() const noexcept;       // 1-31
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept; // 0 Sunday to 6 Saturday, as SYSTEMTIME

    friend constexpr auto operator<=>(const CTimeValue &, const CTimeValue &) noexcept = default;

private:
    LONGLONG m_seconds = 0;
};
