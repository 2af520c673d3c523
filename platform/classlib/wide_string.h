// CWideString: the class library's reference-counted, copy-on-write wide
// string. Copies share one block (atomic count) until one of them changes;
// every empty string shares one immutable text, so copying and reading
// strings needs no lock on any thread. A text pointer below 0x10000 given to
// the constructor or to assignment is a string id, loaded through the module's
// resource instance. Allocation is the module's: a failure raises 46040 and
// leaves the string as it was.
//
// The object is one pointer to the characters. Through "..." pass it as
// (const WCHAR *) — the class library's users compile with
// -Wconditionally-supported, which catches the object itself.
#pragma once

#include <compare>
#include <cstdarg>

#include "handset/types.h"

class CWideString {
public:
    CWideString() noexcept;
    CWideString(const CWideString &other) noexcept;
    CWideString(CWideString &&other) noexcept;
    CWideString(const WCHAR *text); // NULL: empty; below 0x10000: a string id
    CWideString(const WCHAR *text, int length);
    explicit CWideString(WCHAR c, int repeat = 1);
    ~CWideString();

    CWideString &operator=(const CWideString &other) noexcept;
    CWideString &operator=(CWideString &&other) noexcept;
    CWideString &operator=(const WCHAR *text); // as the constructor
    CWideString &operator=(WCHAR c);

    int GetLength() const noexcept;
    BOOL IsEmpty() const noexcept { return GetLength() == 0; }
    void Empty() noexcept;

    // Never NULL; valid until the string next changes.
    operator const WCHAR *() const noexcept { return m_text; }
    const WCHAR *GetString() const noexcept { return m_text; }

    // Indexes 0 to length - 1 (GetAt also the length: its NUL); others end the
    // program with a line naming the call.
    WCHAR GetAt(int index) const;
    WCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, WCHAR c);

    // A writable buffer of at least minLength characters plus the NUL, holding
    // the text; the length is set by ReleaseBuffer: -1 takes it up to the
    // first NUL (within the buffer), else newLength characters. Copy the
    // string only after ReleaseBuffer: a copy taken between would share the
    // buffer being written.
    WCHAR *GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

    CWideString &operator+=(const CWideString &text);
    CWideString &operator+=(const WCHAR *text);
    CWideString &operator+=(WCHAR c);
    friend CWideString operator+(const CWideString &a, const CWideString &b);
    friend CWideString operator+(const CWideString &a, const WCHAR *b);
    friend CWideString operator+(const WCHAR *a, const CWideString &b);
    friend CWideString operator+(const CWideString &a, WCHAR b);
    friend CWideString operator+(WCHAR a, const CWideString &b);

    // wcscmp and _wcsicmp of the texts (NULL compares as the empty text).
    int Compare(const WCHAR *text) const;
    int CompareNoCase(const WCHAR *text) const;
    friend bool operator==(const CWideString &a, const CWideString &b) { return a.Compare(b.m_text) == 0; }
    friend bool operator==(const CWideString &a, const WCHAR *b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CWideString &a, const CWideString &b) { return a.Compare(b.m_text) <=> 0; }
    friend std::strong_ordering operator<=>(const CWideString &a, const WCHAR *b) { return a.Compare(b) <=> 0; }

    // Parts, clamped to the text: a negative first or count counts as 0.
    CWideString Left(int count) const;
    CWideString Mid(int first) const;
    CWideString Mid(int first, int count) const;
    CWideString Right(int count) const;

    // Index of the first (last) match at or after start, or -1.
    int Find(WCHAR c, int start = 0) const;
    int Find(const WCHAR *part, int start = 0) const;
    int ReverseFind(WCHAR c) const;

    // White space as iswspace classes it.
    void TrimLeft();
    void TrimRight();
    void MakeLower();
    void MakeUpper();

    // swprintf's rules (wsprintfW's and %f), any length.
    void Format(const WCHAR *format, ...);
    void FormatV(const WCHAR *format, va_list args);

    // Loads string id from the module's resource instance, whole. FALSE (and
    // the empty text) when it is missing or empty.
    BOOL LoadString(UINT id);

private:
    void Assign(const WCHAR *text, int length);
    void Append(const WCHAR *text, int length);
    void MakeUnique(int minCapacity);
    static CWideString Concat(const WCHAR *a, int lengthA, const WCHAR *b, int lengthB);

    WCHAR *m_text;
};

static_assert(sizeof(CWideString) == sizeof(void *));
