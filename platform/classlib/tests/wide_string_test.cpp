// CWideString: sharing and copy-on-write, the shared empty text, buffers,
// parts and searches, formatting, loading by id, failed allocations, threads.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "handset/text.h"
#include "platform/classlib/wide_string.h"
#include "platform/classlib/tests/test_ids.h"
#include "platform/classlib/tests/test_support.h"

namespace {

using namespace classlib_test;

// Uses the stored length and not the NUL, so a wrong length shows in the comparison.
std::u16string Text(const CWideString &s) { return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength())); }

// Each row changes a copy that shares its block with original. The original must keep both its
// text and its address, so the change has to go to another block.
TEST(WideString, CopiesShareUntilOneChanges)
{
    struct Row {
        const char *change;
        std::function<void(CWideString &)> apply;
        const char16_t *result;
    };
    const Row rows[] = {
        {"SetAt", [](CWideString &s) { s.SetAt(2, u'X'); }, u"  Xello  "},
        {"+= text", [](CWideString &s) { s += u"!"; }, u"  Hello  !"},
        {"+= character", [](CWideString &s) { s += u'!'; }, u"  Hello  !"},
        {"MakeUpper", [](CWideString &s) { s.MakeUpper(); }, u"  HELLO  "},
        {"MakeLower", [](CWideString &s) { s.MakeLower(); }, u"  hello  "},
        {"TrimLeft", [](CWideString &s) { s.TrimLeft(); }, u"Hello  "},
        {"TrimRight", [](CWideString &s) { s.TrimRight(); }, u"  Hello"},
        {"GetBuffer", [](CWideString &s) { s.GetBuffer(0)[0] = u'>'; s.ReleaseBuffer(); }, u"> Hello  "},
        {"Format", [](CWideString &s) { s.Format(u"%d", 7); }, u"7"},
        {"assign text", [](CWideString &s) { s = u"other"; }, u"other"},
        {"Empty", [](CWideString &s) { s.Empty(); }, u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.change);
        const CWideString original(u"  Hello  ");
        CWideString copy = original;
        EXPECT_EQ(copy.GetString(), original.GetString()); // one shared block
        const WCHAR *before = original.GetString();
        row.apply(copy);
        EXPECT_EQ(Text(original), u"  Hello  ");
        EXPECT_EQ(original.GetString(), before);
        EXPECT_EQ(Text(copy), row.result);
    }
}

// With one owner and no growth, SetAt and MakeUpper write into the existing block, so the address
// stays the same while "abc" becomes "xbc" and then "XBC".
TEST(WideString, AnUnsharedStringChangesInPlace)
{
    CWideString s(u"abc");
    const WCHAR *before = s.GetString();
    s.SetAt(0, u'x');
    s.MakeUpper();
    EXPECT_EQ(s.GetString(), before);
    EXPECT_EQ(Text(s), u"XBC");
}

// Different ways of making an empty string must all end at the same static text, which is why
// addresses are compared. Mid(7) on "abc" is clamped to position 3, with 0 characters left to
// take.
TEST(WideString, EmptyStringsShareOneImmutableText)
{
    const CWideString a, b;
    CWideString c(u"x");
    c.Empty();
    const CWideString parts[] = {CWideString(u""), CWideString(static_cast<const WCHAR *>(nullptr)), c,
                                 CWideString(u"abc").Left(0), CWideString(u"abc").Mid(7)};
    for (const CWideString &s : parts) {
        EXPECT_EQ(s.GetString(), a.GetString());
        EXPECT_TRUE(s.IsEmpty());
    }
    EXPECT_EQ(a.GetString(), b.GetString());

    // A buffer is never the shared text itself.
    CWideString d;
    // Even for length 0 this allocates, because the shared empty text never counts as having a
    // single owner.
    WCHAR *buffer = d.GetBuffer(0);
    EXPECT_NE(buffer, a.GetString());
    buffer[0] = 0;
    d.ReleaseBuffer();
    // A new string would show any write that had reached the shared text.
    EXPECT_EQ(Text(CWideString()), u"");
}

// GetBuffer makes room and ReleaseBuffer then fixes the length, either as given or, for -1, by
// looking for the NUL. The path is written as 6 characters, so -1 keeps all 6 and a release of 4
// cuts it to "path".
TEST(WideString, BufferLengthComesFromReleaseBuffer)
{
    struct Row {
        int minLength;
        const char16_t *written; // copied with its NUL
        int release;
        const char16_t *result;
    };
    const Row rows[] = {
        {10, u"path\\x", -1, u"path\\x"},
        {10, u"path\\x", 4, u"path"},
        {3, u"abc", -1, u"abc"},
        {0, u"", -1, u""},
    };
    for (const Row &row : rows) {
        CWideString s(u"old text");
        WCHAR *buffer = s.GetBuffer(row.minLength);
        // A minLength of 3 or 0 still leaves room for the 8 old characters, since GetBuffer takes
        // the larger of the two lengths.
        EXPECT_EQ(std::u16string(buffer), u"old text"); // the text is kept
        wcscpy(buffer, row.written);
        s.ReleaseBuffer(row.release);
        EXPECT_EQ(Text(s), row.result);
        EXPECT_EQ(s.GetString()[s.GetLength()], 0);
    }
    // Without a NUL, -1 stops at the end of the buffer.
    CWideString s;
    WCHAR *buffer = s.GetBuffer(3);
    // The capacity is 3, so the fourth write fills the slot kept for the NUL; ReleaseBuffer puts
    // the NUL back there.
    std::fill_n(buffer, 4, u'z');
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
}

// Counts and positions outside the text are cut to it and are not errors. Mid(4, 9) has only 2
// characters left and gives "ef"; Mid(-2, 2) starts at 0 and still takes 2, "ab".
TEST(WideString, PartsClampToTheText)
{
    const CWideString s(u"abcdef");
    struct Row {
        CWideString part;
        const char16_t *expected;
    };
    const Row rows[] = {
        {s.Left(2), u"ab"}, {s.Left(0), u""}, {s.Left(-1), u""}, {s.Left(9), u"abcdef"},
        {s.Mid(2), u"cdef"}, {s.Mid(2, 3), u"cde"}, {s.Mid(4, 9), u"ef"}, {s.Mid(-2, 2), u"ab"}, {s.Mid(6), u""},
        {s.Mid(9, 1), u""}, {s.Right(2), u"ef"}, {s.Right(0), u""}, {s.Right(99), u"abcdef"},
    };
    for (const Row &row : rows) EXPECT_EQ(Text(row.part), row.expected) << "row " << (&row - rows);
}

TEST(WideString, Searches)
{
    // The backslashes are at 0 and 13, "Documents" starts at 4, and the dots are at 15 and 17.
    const CWideString s(u"\\My Documents\\a.b.jpg");
    EXPECT_EQ(s.Find(u'\\'), 0);
    EXPECT_EQ(s.Find(u'\\', 1), 13);
    EXPECT_EQ(s.Find(u'\\', 14), -1);
    EXPECT_EQ(s.Find(u'q'), -1);
    // A negative start counts as 0, and the result is a position in the whole text, not one
    // relative to start.
    EXPECT_EQ(s.Find(u'M', -5), 1);
    EXPECT_EQ(s.Find(u".jpg"), 17);
    // The word begins at 4, so a search from 5 misses it.
    EXPECT_EQ(s.Find(u"Documents", 5), -1);
    EXPECT_EQ(s.Find(u""), 0);
    EXPECT_EQ(s.Find(u"x", 99), -1);
    EXPECT_EQ(s.ReverseFind(u'.'), 17);
    EXPECT_EQ(s.ReverseFind(u'\\'), 13);
    EXPECT_EQ(s.ReverseFind(u'#'), -1);
    EXPECT_EQ(CWideString().ReverseFind(u'a'), -1);
}

// The ideographic space U+3000 and the no-break space U+00A0 count as blanks at the ends, while
// the space between the words stays. Case changes must reach accented Latin and Greek letters too.
TEST(WideString, TrimAndCaseBeyondAscii)
{
    CWideString s(u"\u3000\t \u00C9t\u00E9 \u03A3\u00A0\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(Text(s), u"\u00C9t\u00E9 \u03A3");
    s.MakeUpper();
    EXPECT_EQ(Text(s), u"\u00C9T\u00C9 \u03A3");
    s.MakeLower();
    EXPECT_EQ(Text(s), u"\u00E9t\u00E9 \u03C3");
    CWideString blanks(u"   ");
    blanks.TrimLeft();
    EXPECT_TRUE(blanks.IsEmpty());
}

TEST(WideString, Comparison)
{
    const CWideString a(u"Gallery"), b(u"gallery");
    // Compare goes by character code, where G (0x47) comes before g (0x67).
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_EQ(a.CompareNoCase(b), 0);
    EXPECT_EQ(CWideString(u"\u00C4").CompareNoCase(u"\u00E4"), 0);
    EXPECT_TRUE(a == u"Gallery");
    EXPECT_TRUE(u"Gallery" == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(CWideString() == u"");
    // A null text compares as the empty text.
    EXPECT_TRUE(CWideString() == static_cast<const WCHAR *>(nullptr));
}

// Either side of + may be a text or a single character as long as the other is a CWideString.
TEST(WideString, Concatenation)
{
    const CWideString folder(u"\\My Documents");
    EXPECT_EQ(Text(folder + u"\\" + u"a.jpg"), u"\\My Documents\\a.jpg");
    EXPECT_EQ(Text(u"[" + folder + u']'), u"[\\My Documents]");
    EXPECT_EQ(Text(u'<' + CWideString(u"x")), u"<x");
    EXPECT_EQ(Text(CWideString() + CWideString()), u"");

    CWideString s(u"ab");
    // The first append needs a larger block and must read the old one before letting it go; the
    // second has room and copies within the block. The length goes from 2 to 4 to 8.
    s += s; // from its own text
    s += s;
    EXPECT_EQ(Text(s), u"abababab");
    // The last two of the eight characters move to the front of the block they are read from.
    s = s.GetString() + 6; // from inside its own block
    EXPECT_EQ(Text(s), u"ab");

    CWideString grown;
    // One character at a time forces several moves to a larger block, and the length must survive
    // each of them.
    for (int i = 0; i < 1000; ++i) grown += u'x';
    EXPECT_EQ(grown.GetLength(), 1000);
}

TEST(WideString, ConstructionAndCharacters)
{
    EXPECT_EQ(Text(CWideString(u"abcdef", 3)), u"abc");
    EXPECT_EQ(Text(CWideString(u'-', 4)), u"----");
    EXPECT_EQ(Text(CWideString(u'-', 0)), u"");
    CWideString s;
    s = u'c';
    EXPECT_EQ(Text(s), u"c");
    EXPECT_EQ(s.GetAt(0), u'c');
    // An index equal to the length may be read, though not written.
    EXPECT_EQ(s[1], 0); // its terminator
    CWideString moved(std::move(s));
    EXPECT_EQ(Text(moved), u"c");
    EXPECT_TRUE(s.IsEmpty()); // a moved-from string is empty
}

TEST(WideString, Format)
{
    CWideString s;
    s.Format(u"%s\\%s%02lu", u"\\DCIM", u"IMG_", DWORD{7});
    EXPECT_EQ(Text(s), u"\\DCIM\\IMG_07");
    s.Format(u"%s: %1.1fx", u"Zoom", 1.2);
    EXPECT_EQ(Text(s), u"Zoom: 1.2x");

    // Longer than the first try's buffer: formatted again at its size.
    const std::u16string many(3000, u'q');
    // The result has 1 + 3000 + 2 = 3003 characters, so it takes the second formatting pass.
    s.Format(u"<%s>%d", many.c_str(), 5);
    EXPECT_EQ(Text(s), u"<" + many + u">5");

    // Its own text as an argument.
    s = u"abc";
    // This works because the result is complete in another buffer before the old text is
    // overwritten or released.
    s.Format(u"%s-%s", s.GetString(), s.GetString());
    EXPECT_EQ(Text(s), u"abc-abc");
}

TEST(WideString, LoadsByIdWhole)
{
    CWideString s;
    EXPECT_TRUE(s.LoadString(IDS_SHORT_TEXT));
    EXPECT_EQ(Text(s), u"Shutter");

    // The text is longer than the 256-character stack buffer and the first block of 512, so it is
    // read a third time, into 1024.
    EXPECT_TRUE(s.LoadString(IDS_LONG_TEXT));
    ASSERT_EQ(s.GetLength(), 1000); // not cut at a first buffer's size
    // 999 % 26 is 11, so the last character must be 'l'.
    EXPECT_EQ(s[999], static_cast<WCHAR>(u'a' + 999 % 26));

    EXPECT_FALSE(s.LoadString(IDS_MISSING_TEXT));
    EXPECT_TRUE(s.IsEmpty());
    s = u"x";
    // An empty entry cannot be told from a missing one: both return FALSE and leave the string
    // empty, whatever it held before.
    EXPECT_FALSE(s.LoadString(IDS_EMPTY_TEXT));
    EXPECT_TRUE(s.IsEmpty());

    // A pointer below 0x10000 is a string id.
    EXPECT_EQ(Text(CWideString(MAKEINTRESOURCEW(IDS_SHORT_TEXT))), u"Shutter");
    s = MAKEINTRESOURCEW(IDS_LONG_TEXT);
    EXPECT_EQ(s.GetLength(), 1000);
    s = MAKEINTRESOURCEW(IDS_MISSING_TEXT);
    EXPECT_TRUE(s.IsEmpty());
}

// Each change has to get its new block before it touches the string, so the error finds everything
// in place. The 600 characters for Format and the 1000 for LoadString are there to exceed the
// stack buffers, which leads both to allocate a block directly.
TEST(WideString, AFailedAllocationLeavesTheStringAsItWas)
{
    struct Row {
        const char *change;
        std::function<void(CWideString &)> apply;
    };
    const Row rows[] = {
        {"+=", [](CWideString &s) { s += u"more than fits"; }},
        {"GetBuffer", [](CWideString &s) { s.GetBuffer(100); }},
        {"Format", [](CWideString &s) { s.Format(u"%s", std::u16string(600, u'x').c_str()); }},
        {"MakeUpper", [](CWideString &s) { s.MakeUpper(); }},
        {"assign", [](CWideString &s) { s = u"something else entirely"; }},
        {"LoadString", [](CWideString &s) { s.LoadString(IDS_LONG_TEXT); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.change);
        CWideString s(u"kept");
        const CWideString shared = s; // so that every change must allocate
        EXPECT_TRUE(RaisesOutOfMemory([&] { row.apply(s); }));
        EXPECT_EQ(Text(s), u"kept");
        // The same address as the other owner's shows that the string still shares its old block.
        EXPECT_EQ(s.GetString(), shared.GetString());
    }
}

// One string copied and released on several threads at once: the count
// stays exact (the block is unique again at the end, and the sanitizer
// builds see no early free or leak), and each thread's changes stay its own.
TEST(WideString, OneStringCopiedAndReleasedOnSeveralThreads)
{
    CWideString shared(u"shared text");
    const CWideString empty;
    std::vector<std::thread> threads;
    // One counter for each thread, so no two threads write the same one; they are read after the
    // joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The threads only copy from shared and empty, and change nothing but their own local
        // strings.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                CWideString copy = shared;
                CWideString second(copy);
                CWideString blank = empty;
                if (second[0] != u's' || !blank.IsEmpty()) ++mismatches[t];
                // In every 64th round the copy, still sharing its block with second, is appended
                // to and must move to its own block. The 11 characters become 12, with the
                // thread's digit at index 11.
                if (i % 64 == 0) {
                    copy += static_cast<WCHAR>(u'0' + t);
                    if (copy.GetLength() != 12 || copy[11] != static_cast<WCHAR>(u'0' + t)) ++mismatches[t];
                }
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(Text(shared), u"shared text");
    // The block is unique again: a change happens in place.
    CWideString last = shared;
    // Emptying shared leaves last as the only owner. A count left too high by the threads would
    // make SetAt move the text to a new block and change the address.
    const WCHAR *before = last.GetString();
    shared.Empty();
    last.SetAt(0, u'S');
    EXPECT_EQ(last.GetString(), before);
}

} // namespace
