// A 32-bit state word shared between the user-interface thread and the
// threads that draw frames or save pictures. Each change is one atomic
// operation, so bits that two threads change at once are never lost: single
// bits by fetch_or / fetch_and, fields of several bits and combined changes by
// a compare-exchange loop. No locks.
#pragma once

#include <atomic>

#include "handset/types.h"

// A field of `width` bits starting at bit `shift`.
struct BitField {
    unsigned shift;
    unsigned width;

    constexpr DWORD Mask() const { return (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << shift; }
    constexpr DWORD Get(DWORD word) const { return (word & Mask()) >> shift; }
    // The word with the field replaced by value (bits beyond the field dropped).
    constexpr DWORD With(DWORD word, DWORD value) const { return (word & ~Mask()) | ((value << shift) & Mask()); }
};

class CStateWord {
public:
    constexpr explicit CStateWord(DWORD initial = 0) noexcept : m_word(initial) {}
    CStateWord(const CStateWord &) = delete;
    CStateWord &operator=(const CStateWord &) = delete;

    DWORD Get() const noexcept { return m_word.load(); }
    // TRUE when any of the bits is set.
    BOOL Test(DWORD bits) const noexcept { return (m_word.load() & bits) != 0; }
    // Set and Clear return the word as it was before.
    DWORD Set(DWORD bits) noexcept { return m_word.fetch_or(bits); }
    DWORD Clear(DWORD bits) noexcept { return m_word.fetch_and(~bits); }
    void SetTo(DWORD bits, BOOL on) noexcept
    {
        if (on)
            Set(bits);
        else
            Clear(bits);
    }
    void Store(DWORD value) noexcept { m_word.store(value); }
    // Clears and sets in one step (set wins where both name a bit).
    DWORD Change(DWORD clear, DWORD set) noexcept
    {
        DWORD old = m_word.load();
        while (!m_word.compare_exchange_weak(old, (old & ~clear) | set)) {
        }
        return old;
    }

    DWORD GetField(BitField field) const noexcept { return field.Get(m_word.load()); }
    void SetField(BitField field, DWORD value) noexcept
    {
        DWORD old = m_word.load();
        while (!m_word.compare_exchange_weak(old, field.With(old, value))) {
        }
    }

private:
    std::atomic<DWORD> m_word;
};
