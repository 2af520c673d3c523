// UTF-16 <-> UTF-8.
#include <string>

#include <gtest/gtest.h>

#include "handset/text.h"

namespace {

using handset::text::ToUtf16;
using handset::text::ToUtf8;

// Converts sample texts to UTF-8 and back, then checks exact bytes, the replacement of malformed
// input and the forms that write into a caller's buffer. The samples cover characters of one to
// four UTF-8 bytes, since each length takes its own path through the encoder.
TEST(UtfConversion, RoundTrips)
{
    const char16_t *texts[] = {u"", u"plain", u"\u00E9t\u00E9", u"\u20AC100", u"\U0001F600 and \U0010FFFF", u"\\My Documents\\a.jpg"};
    for (const char16_t *text : texts) {
        const std::string utf8 = ToUtf8(text);
        EXPECT_EQ(ToUtf16(utf8), text);
    }
    EXPECT_EQ(ToUtf8(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUtf8(static_cast<const WCHAR *>(nullptr)), "");
}

TEST(UtfConversion, MalformedInputBecomesReplacementCharacters)
{
    struct Row {
        std::string utf8;
        std::u16string utf16;
    };
    // The number of U+FFFD shows where decoding resumes. C0 can start no sequence, so it and the
    // 80 after it count separately, while E2 82 is a valid beginning and counts once.
    const Row rows[] = {
        {"a\x80" "b", u"a\uFFFDb"},               // a stray continuation byte
        {"\xC0\x80", u"\uFFFD\uFFFD"},            // an overlong NUL
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                  // cut short at the end
        {"\xE2\x82" "x", u"\uFFFDx"},             // cut short before a character
        {"\xFF", u"\uFFFD"},
    };
    for (const Row &row : rows) EXPECT_EQ(ToUtf16(row.utf8), row.utf16) << "row " << (&row - rows);

    // Each unpaired half becomes EF BF BD, the UTF-8 form of U+FFFD.
    const WCHAR lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(UtfConversion, BufferFormsNeverCutACharacter)
{
    char narrow[4];
    EXPECT_TRUE(ToUtf8(u"a\u00E9", narrow, 4)); // 3 bytes and the NUL
    EXPECT_EQ(std::string(narrow), "a\xC3\xA9");
    // Size 3 leaves two bytes beside the NUL. The a takes one and the next character needs two, so
    // none of it is written.
    EXPECT_FALSE(ToUtf8(u"a\u00E9", narrow, 3));
    EXPECT_EQ(std::string(narrow), "a");
    EXPECT_FALSE(ToUtf8(u"a", narrow, 0));

    WCHAR wide[3];
    EXPECT_TRUE(ToUtf16("ab", wide, 3));
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_FALSE(ToUtf16("a\xF0\x9F\x98\x80", wide, 3)); // the pair does not fit beside "a"
    EXPECT_EQ(std::u16string(wide), u"a");
}

} // namespace
