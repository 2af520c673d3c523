/*
 * Stores each string as one pointer to its characters, with a StringData header holding the
 * reference count, length and capacity directly in front of them. Copying a string only raises the
 * count. A change writes in place only when the block has one owner and enough room, and otherwise
 * fills a new block. The new block is allocated and filled before the old one is released, so a
 * failed allocation leaves the string as it was, and a source text inside the old block stays
 * readable. Default and emptied strings point to g_empty and need no allocation.
 */
#include "platform/classlib/wide_string.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "handset/diag.h"
#include "handset/module.h"
#include "handset/text.h"
#include "platform/classlib/module_link.h"

namespace {

// The block in front of every string's characters.
struct StringData {
    constexpr StringData(int initialRefs, int initialLength, int initialCapacity) noexcept
        : refs(initialRefs), length(initialLength), capacity(initialCapacity)
    {
    }
    std::atomic<int> refs; // -1: the shared empty text, never written or freed
    int length;
    int capacity;          // characters, without the NUL

    WCHAR *Text() noexcept { return reinterpret_cast<WCHAR *>(reinterpret_cast<char *>(this) + sizeof(StringData)); }
};

struct EmptyText {
    StringData header;
    WCHAR nul;
};
// DataOf steps back sizeof(StringData) from a text pointer, so padding in front of nul would make
// it misread the header of the empty text.
static_assert(offsetof(EmptyText, nul) == sizeof(StringData));

// Constant-initialised, so strings work in any module's static constructors.
constinit EmptyText g_empty{StringData(-1, 0, 0), 0};

// Far below anything the handset could hold; keeps the size arithmetic in range.
constexpr int kMaxLength = 0x3FFFFFFF;

WCHAR *EmptyChars() noexcept { return &g_empty.nul; }

StringData *DataOf(const WCHAR *text) noexcept
{
    return reinterpret_cast<StringData *>(const_cast<char *>(reinterpret_cast<const char *>(text)) - sizeof(StringData));
}

[[noreturn]] void LengthFault(long long length)
{
    handset::DebugLog("CWideString: length %lld beyond the limit", length);
    std::fprintf(stderr, "CWideString: length %lld beyond the limit\n", length);
    std::abort();
}

// Returns a block with one reference and length 0; the caller must fill in the characters, the NUL
// and the length. The size has one character more than the capacity, so a capacity of 3 takes the
// header and 4 characters.
StringData *NewData(long long capacity)
{
    if (capacity < 0 || capacity > kMaxLength) LengthFault(capacity);
    const size_t bytes = sizeof(StringData) + (static_cast<size_t>(capacity) + 1) * sizeof(WCHAR);
    void *block = ModuleAllocate(bytes); // raises 46040 on failure
    return new (block) StringData(1, 0, static_cast<int>(capacity));
}

void AddRef(WCHAR *text) noexcept
{
    StringData *data = DataOf(text);
    // Relaxed order is enough, because the string being copied holds a reference and keeps the
    // block alive meanwhile.
    if (data->refs.load(std::memory_order_relaxed) >= 0) data->refs.fetch_add(1, std::memory_order_relaxed);
}

void Release(WCHAR *text) noexcept
{
    StringData *data = DataOf(text);
    if (data->refs.load(std::memory_order_relaxed) < 0) return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last owner. The
    // acquire-release order makes the other owners' use of the block finish before it is freed.
    if (data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        data->~StringData();
        ModuleFree(data);
    }
}

// The acquire load pairs with the decrement in Release, so a former owner's reads are over before
// the text is written in place. The empty text's -1 never equals 1, so it is not taken for
// writable.
bool IsUnique(const WCHAR *text) noexcept { return DataOf(text)->refs.load(std::memory_order_acquire) == 1; }

bool IsStringId(const WCHAR *text) noexcept
{
    return text != nullptr && IS_INTRESOURCE(text);
}

// A text argument of the operations that take no string id: NULL is the
// empty text, and so (after a debug assertion) is a small integer.
const WCHAR *TextArgument(const WCHAR *text) noexcept
{
    if (text == nullptr) return u"";
    HANDSET_DEBUG_ASSERT(!IS_INTRESOURCE(text));
    if (IS_INTRESOURCE(text)) return u"";
    return text;
}

int CheckedLength(size_t length)
{
    if (length > static_cast<size_t>(kMaxLength)) LengthFault(static_cast<long long>(length));
    return static_cast<int>(length);
}

int TextLength(const WCHAR *text) { return CheckedLength(wcslen(text)); }

// The ranges may overlap, as when TrimLeft slides a text down within its own block, so memcpy
// would not do.
void CopyChars(WCHAR *to, const WCHAR *from, int count) noexcept
{
    if (count > 0) std::memmove(to, from, static_cast<size_t>(count) * sizeof(WCHAR));
}

} // namespace

CWideString::CWideString() noexcept : m_text(EmptyChars()) {}

CWideString::CWideString(const CWideString &other) noexcept : m_text(other.m_text) { AddRef(m_text); }

// The reference moves over without a change of count, and other is left with the empty text for
// its destructor to release.
CWideString::CWideString(CWideString &&other) noexcept : m_text(other.m_text) { other.m_text = EmptyChars(); }

// m_text must be valid before the body runs, since LoadString and Assign release the old text.
CWideString::CWideString(const WCHAR *text) : m_text(EmptyChars())
{
    if (IsStringId(text)) {
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(text)));
    } else if (text != nullptr) {
        Assign(text, TextLength(text));
    }
}

// Takes exactly length characters without looking for a NUL, so text must have that many. For a
// null pointer or a small integer, TextArgument returns a different pointer and the string stays
// empty.
CWideString::CWideString(const WCHAR *text, int length) : m_text(EmptyChars())
{
    HANDSET_DEBUG_ASSERT(length >= 0);
    const WCHAR *checked = TextArgument(text);
    if (length > 0 && checked == text) Assign(text, length);
}

CWideString::CWideString(WCHAR c, int repeat) : m_text(EmptyChars())
{
    if (repeat <= 0) return;
    StringData *data = NewData(repeat);
    std::fill_n(data->Text(), repeat, c);
    data->Text()[repeat] = 0;
    data->length = repeat;
    m_text = data->Text();
}

CWideString::~CWideString() { Release(m_text); }

CWideString &CWideString::operator=(const CWideString &other) noexcept
{
    // Counted up before the release: on self-assignment with a single owner, the other order would
    // free the block and go on using it.
    AddRef(other.m_text);
    Release(m_text);
    m_text = other.m_text;
    return *this;
}

CWideString &CWideString::operator=(CWideString &&other) noexcept
{
    // Without this test, moving a string to itself would release its text and leave it empty.
    if (this != &other) {
        Release(m_text);
        m_text = other.m_text;
        other.m_text = EmptyChars();
    }
    return *this;
}

CWideString &CWideString::operator=(const WCHAR *text)
{
    if (IsStringId(text)) {
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(text)));
    } else if (text == nullptr) {
        Empty();
    } else {
        Assign(text, TextLength(text));
    }
    return *this;
}

CWideString &CWideString::operator=(WCHAR c)
{
    Assign(&c, 1);
    return *this;
}

int CWideString::GetLength() const noexcept { return DataOf(m_text)->length; }

void CWideString::Empty() noexcept
{
    Release(m_text);
    m_text = EmptyChars();
}

WCHAR CWideString::GetAt(int index) const
{
    // An index equal to the length reads the NUL. SetAt refuses it, because the terminator has to
    // stay.
    if (index < 0 || index > GetLength()) classlib::IndexFault("CWideString::GetAt", index, GetLength());
    return m_text[index];
}

void CWideString::SetAt(int index, WCHAR c)
{
    if (index < 0 || index >= GetLength()) classlib::IndexFault("CWideString::SetAt", index, GetLength());
    MakeUnique(GetLength());
    m_text[index] = c;
}

// Gives the string a block of its own with room for minLength characters and the NUL, and keeps
// the text. The stored length is the old one until ReleaseBuffer sets it, and a copy taken in
// between would share the block being written.
WCHAR *CWideString::GetBuffer(int minLength)
{
    HANDSET_DEBUG_ASSERT(minLength >= 0);
    MakeUnique(std::max(minLength, GetLength()));
    return m_text;
}

void CWideString::ReleaseBuffer(int newLength)
{
    StringData *data = DataOf(m_text);
    if (data->refs.load(std::memory_order_relaxed) < 0) {
        // No GetBuffer came first: the shared empty text stays as it is.
        HANDSET_DEBUG_ASSERT(newLength <= 0);
        return;
    }
    // The search for the NUL stops at the capacity, so a buffer filled to the end gives the full
    // capacity as its length. Other values are clamped to the range 0 to capacity below.
    if (newLength == -1) {
        int length = 0;
        while (length < data->capacity && m_text[length] != 0) ++length;
        newLength = length;
    }
    HANDSET_DEBUG_ASSERT(newLength >= 0 && newLength <= data->capacity);
    newLength = std::clamp(newLength, 0, data->capacity);
    data->length = newLength;
    m_text[newLength] = 0;
}

CWideString &CWideString::operator+=(const CWideString &text)
{
    Append(text.m_text, text.GetLength());
    return *this;
}

CWideString &CWideString::operator+=(const WCHAR *text)
{
    text = TextArgument(text);
    Append(text, TextLength(text));
    return *this;
}

CWideString &CWideString::operator+=(WCHAR c)
{
    Append(&c, 1);
    return *this;
}

CWideString operator+(const CWideString &a, const CWideString &b)
{
    return CWideString::Concat(a.m_text, a.GetLength(), b.m_text, b.GetLength());
}

CWideString operator+(const CWideString &a, const WCHAR *b)
{
    b = TextArgument(b);
    return CWideString::Concat(a.m_text, a.GetLength(), b, TextLength(b));
}

CWideString operator+(const WCHAR *a, const CWideString &b)
{
    a = TextArgument(a);
    return CWideString::Concat(a, TextLength(a), b.m_text, b.GetLength());
}

CWideString operator+(const CWideString &a, WCHAR b) { return CWideString::Concat(a.m_text, a.GetLength(), &b, 1); }

CWideString operator+(WCHAR a, const CWideString &b) { return CWideString::Concat(&a, 1, b.m_text, b.GetLength()); }

int CWideString::Compare(const WCHAR *text) const { return wcscmp(m_text, TextArgument(text)); }

int CWideString::CompareNoCase(const WCHAR *text) const { return _wcsicmp(m_text, TextArgument(text)); }

// A result that is the whole text shares this string's block; a shorter one is copied to its own,
// since the length is kept in the block.
CWideString CWideString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    if (count == GetLength()) return *this;
    return CWideString(m_text, count);
}

CWideString CWideString::Mid(int first) const { return Mid(first, GetLength()); }

CWideString CWideString::Mid(int first, int count) const
{
    const int length = GetLength();
    // first is clamped before count, so length - first cannot be negative. With 6 characters,
    // Mid(4, 9) becomes 4 and 2, and Mid(9, 1) becomes 6 and 0.
    first = std::clamp(first, 0, length);
    count = std::clamp(count, 0, length - first);
    if (first == 0 && count == length) return *this;
    return CWideString(m_text + first, count);
}

CWideString CWideString::Right(int count) const
{
    const int length = GetLength();
    count = std::clamp(count, 0, length);
    if (count == length) return *this;
    return CWideString(m_text + length - count, count);
}

int CWideString::Find(WCHAR c, int start) const
{
    const int length = GetLength();
    // The NUL counts as the end of the text, not as a character to find.
    if (c == 0) return -1;
    for (int i = std::max(start, 0); i < length; ++i) {
        if (m_text[i] == c) return i;
    }
    return -1;
}

int CWideString::Find(const WCHAR *part, int start) const
{
    part = TextArgument(part);
    start = std::max(start, 0);
    // A start equal to the length is allowed and searches the empty rest, where only an empty part
    // is found.
    if (start > GetLength()) return -1;
    const WCHAR *found = wcsstr(m_text + start, part);
    return found == nullptr ? -1 : static_cast<int>(found - m_text);
}

int CWideString::ReverseFind(WCHAR c) const
{
    if (c == 0) return -1;
    for (int i = GetLength() - 1; i >= 0; --i) {
        if (m_text[i] == c) return i;
    }
    return -1;
}

void CWideString::TrimLeft()
{
    const int length = GetLength();
    int skip = 0;
    while (skip < length && iswspace(m_text[skip])) ++skip;
    // A text of blanks only gives length 0, which Assign turns into the shared empty text.
    if (skip > 0) Assign(m_text + skip, length - skip);
}

void CWideString::TrimRight()
{
    const int length = GetLength();
    int keep = length;
    while (keep > 0 && iswspace(m_text[keep - 1])) --keep;
    if (keep == length) return;
    // A single owner only needs the NUL moved, without an allocation. A shared block cannot be cut
    // this way, as the other owners would lose their end too.
    if (IsUnique(m_text)) {
        DataOf(m_text)->length = keep;
        m_text[keep] = 0;
    } else {
        Assign(m_text, keep);
    }
}

void CWideString::MakeLower()
{
    // Looks for the first character that would change. If there is none, the string goes on
    // sharing its block; otherwise the characters before i are already right and the second loop
    // resumes at i.
    const int length = GetLength();
    int i = 0;
    while (i < length && towlower(m_text[i]) == m_text[i]) ++i;
    if (i == length) return;
    MakeUnique(length);
    for (; i < length; ++i) m_text[i] = towlower(m_text[i]);
}

void CWideString::MakeUpper()
{
    // As in MakeLower, a block of its own is made only once some character is known to change.
    const int length = GetLength();
    int i = 0;
    while (i < length && towupper(m_text[i]) == m_text[i]) ++i;
    if (i == length) return;
    MakeUnique(length);
    for (; i < length; ++i) m_text[i] = towupper(m_text[i]);
}

void CWideString::Format(const WCHAR *format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CWideString::FormatV(const WCHAR *format, va_list args)
{
    // Most results fit the stack buffer; a longer one is formatted again into
    // a block of its exact size.
    WCHAR small[512];
    va_list first;
    // A formatting pass uses up its va_list, so both passes work on copies of args.
    va_copy(first, args);
    const size_t length = handset::text::FormatV(small, std::size(small), format, first);
    va_end(first);
    // length leaves out the NUL, so up to 511 characters fit. The result is complete before Assign
    // touches the old text, which the arguments may point into.
    if (length < std::size(small)) {
        Assign(small, static_cast<int>(length));
        return;
    }
    StringData *data = NewData(CheckedLength(length));
    va_list second;
    va_copy(second, args);
    handset::text::FormatV(data->Text(), length + 1, format, second);
    va_end(second);
    data->length = static_cast<int>(length);
    // Released only after the second pass, whose arguments may still point into the old text.
    Release(m_text);
    m_text = data->Text();
}

BOOL CWideString::LoadString(UINT id)
{
    const HINSTANCE instance = GetModuleResourceInstance();
    WCHAR small[256];
    int length = LoadStringW(instance, id, small, static_cast<int>(std::size(small)));
    // A full buffer returns 255 characters, which may be a cut text, so only a shorter result is
    // taken as whole.
    if (length < static_cast<int>(std::size(small)) - 1) {
        Assign(small, length);
        return length > 0;
    }
    // A string table entry holds at most 65535 characters; grow until the
    // whole text fits with room to spare.
    for (int size = 512;; size *= 2) {
        StringData *data = NewData(size - 1);
        length = LoadStringW(instance, id, data->Text(), size);
        // The same test for each block: a text of 1000 characters fills the 511 of the first, then
        // fits the one of 1024. At size 65536 the result is taken whatever its length, which ends
        // the loop.
        if (length < size - 1 || size > 0xFFFF) {
            data->length = length;
            data->Text()[length] = 0;
            Release(m_text);
            m_text = data->Text();
            return length > 0;
        }
        data->~StringData();
        ModuleFree(data);
    }
}

void CWideString::Assign(const WCHAR *text, int length)
{
    if (length == 0) {
        Empty();
        return;
    }
    StringData *data = DataOf(m_text);
    // A single owner keeps its block even for a much shorter text, so assigning does not give
    // capacity back unless the text is empty.
    if (IsUnique(m_text) && data->capacity >= length) {
        CopyChars(m_text, text, length); // text may lie in this very buffer
        data->length = length;
        m_text[length] = 0;
        return;
    }
    StringData *fresh = NewData(length);
    CopyChars(fresh->Text(), text, length);
    fresh->Text()[length] = 0;
    fresh->length = length;
    Release(m_text);
    m_text = fresh->Text();
}

void CWideString::Append(const WCHAR *text, int length)
{
    if (length == 0) return;
    const int oldLength = GetLength();
    // Added in 64 bits, so two long texts cannot overflow int before the limit is checked.
    const long long newLength = static_cast<long long>(oldLength) + length;
    if (newLength > kMaxLength) LengthFault(newLength);
    StringData *data = DataOf(m_text);
    if (IsUnique(m_text) && data->capacity >= newLength) {
        // Appending a string to itself overwrites its old NUL here, which is why the length is
        // passed in and not searched for.
        CopyChars(m_text + oldLength, text, length);
    } else {
        // Room to grow, so a loop of appends copies the text a few times only.
        const long long capacity = std::min<long long>(std::max<long long>(newLength, oldLength + oldLength / 2), kMaxLength);
        // At least 15 characters, then half as much again each time. A text grown by single
        // characters gets blocks of 15, 22, 33, 49 and so on, and reaches 1000 characters after 12
        // allocations.
        StringData *fresh = NewData(std::max<long long>(capacity, 15));
        CopyChars(fresh->Text(), m_text, oldLength);
        CopyChars(fresh->Text() + oldLength, text, length); // text may be this string's
        Release(m_text);
        m_text = fresh->Text();
        data = fresh;
    }
    data->length = static_cast<int>(newLength);
    m_text[newLength] = 0;
}

// Afterwards the string is the only owner of a block with room for at least minCapacity
// characters, its text and length unchanged. Read m_text again after the call, because it may
// point to a new block.
void CWideString::MakeUnique(int minCapacity)
{
    StringData *data = DataOf(m_text);
    if (IsUnique(m_text) && data->capacity >= minCapacity) return;
    const int length = data->length;
    StringData *fresh = NewData(std::max(minCapacity, length));
    CopyChars(fresh->Text(), m_text, length);
    fresh->Text()[length] = 0;
    fresh->length = length;
    Release(m_text);
    m_text = fresh->Text();
}

// Allocates once, at the exact joint length, and leaves both operands alone. Two empty operands
// give the shared empty text.
CWideString CWideString::Concat(const WCHAR *a, int lengthA, const WCHAR *b, int lengthB)
{
    CWideString result;
    const long long length = static_cast<long long>(lengthA) + lengthB;
    if (length == 0) return result;
    StringData *data = NewData(length);
    CopyChars(data->Text(), a, lengthA);
    CopyChars(data->Text() + lengthA, b, lengthB);
    data->Text()[length] = 0;
    data->length = static_cast<int>(length);
    result.m_text = data->Text();
    return result;
}
