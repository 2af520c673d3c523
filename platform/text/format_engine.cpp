// The formatter behind wsprintfW, swprintf and CWideString::Format.
#include <algorithm>
#include <cstdio>
#include <string>

#include "handset/diag.h"
#include "handset/text.h"
#include "text_internal.h"

namespace handset::text {

namespace {

// Writes what fits and counts everything, so callers can size a buffer.
class Output {
public:
    // One place is held back for the terminator, so a size of 10 leaves room for 9 characters. A
    // size of 0 leaves no room and nothing is written, which lets a caller measure first.
    Output(WCHAR *buffer, size_t size) : m_buffer(buffer), m_room(size == 0 ? 0 : size - 1), m_size(size) {}

    void Put(WCHAR c)
    {
        if (m_length < m_room) m_buffer[m_length] = c;
        ++m_length;
    }
    // The loop stops at the end of the room, while the whole count is added to the length. A very
    // wide field in a small buffer therefore costs no more than what fits.
    void Repeat(WCHAR c, size_t count)
    {
        for (size_t i = 0; i < count && m_length + i < m_room; ++i) m_buffer[m_length + i] = c;
        m_length += count;
    }
    void Text(const WCHAR *text, size_t count)
    {
        // The comparison comes first because m_length may already be past m_room, and the unsigned
        // difference would then wrap to a huge count.
        const size_t fits = m_length < m_room ? std::min(count, m_room - m_length) : 0;
        std::copy_n(text, fits, m_buffer + m_length);
        m_length += count;
    }
    size_t Finish()
    {
        // Ends the text after its last character or, when it was cut, in the place held back. With
        // size 4, "abcdef" leaves "abc" and the NUL, and 6 is returned.
        if (m_size > 0) m_buffer[std::min(m_length, m_room)] = 0;
        return m_length;
    }

private:
    WCHAR *m_buffer;
    size_t m_room;
    size_t m_size;
    size_t m_length = 0;
};

// What was read between the '%' and the type letter of one conversion. FormatCore starts each
// conversion with a fresh one and the helpers only read it. hasPrecision is kept apart from
// precision because a precision of 0 differs from none.
struct Directive {
    bool left = false;  // '-'
    bool zero = false;  // '0'
    bool alt = false;   // '#'
    bool plus = false;  // '+'
    bool space = false; // ' '
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    bool narrow = false; // 'h'
};

// Widths and precisions beyond this are a fault in the format; saturating
// keeps the arithmetic sound.
constexpr size_t kMaxField = 1 << 20;

// Moves the caller's pointer to the first character that is no digit. With no digits the result is
// 0, so "%.d" has a precision of 0.
size_t ReadNumber(const WCHAR *&p)
{
    size_t n = 0;
    while (*p >= u'0' && *p <= u'9') {
        // Clamping at each digit, not at the end, keeps n * 10 from overflowing however many
        // digits follow.
        n = std::min(n * 10 + static_cast<size_t>(*p - u'0'), kMaxField);
        ++p;
    }
    return n;
}

// Called before and after each field's text; at most one of the two calls writes. Right-aligned
// fields are padded by the call with before true, left-aligned ones by the other. Width 5 and
// length 3 give two spaces.
void Pad(Output &out, const Directive &directive, size_t length, bool before)
{
    if (directive.width > length && directive.left != before) out.Repeat(u' ', directive.width - length);
}

void Integer(Output &out, const Directive &directive, WCHAR type, unsigned long long magnitude, bool negative)
{
    // Digits are gathered lowest first and written out backwards below. The largest 64-bit value
    // has 20 decimal digits, so 24 places suffice.
    WCHAR digits[24];
    size_t count = 0;
    const unsigned base = (type == u'x' || type == u'X') ? 16 : 10;
    const char *symbols = type == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (unsigned long long v = magnitude; v != 0; v /= base) digits[count++] = static_cast<WCHAR>(symbols[v % base]);
    // The C rules: precision is the minimum digits, and 0 with precision 0 has none.
    const size_t minimum = directive.hasPrecision ? directive.precision : 1;
    // A magnitude of 0 yields no digits above, so the default minimum of 1 is what prints its "0".
    // With precision 3, the value 7 has one digit and gets two zeros: "007".
    const size_t zeros = minimum > count ? minimum - count : 0;

    WCHAR prefix[2];
    size_t prefixLength = 0;
    // One prefix at most: a minus comes before '+', and '+' before a space. The signs asked for by
    // flags apply to 'd' and 'i' alone. A hexadecimal 0 gets no prefix, and "0x" or "0X" follows
    // the case of the type.
    if (negative) {
        prefix[prefixLength++] = u'-';
    } else if ((type == u'd' || type == u'i') && (directive.plus || directive.space)) {
        prefix[prefixLength++] = directive.plus ? u'+' : u' ';
    } else if (directive.alt && base == 16 && magnitude != 0) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = type;
    }

    size_t length = prefixLength + zeros + count;
    size_t padZeros = 0;
    // Zero padding belongs between the prefix and the digits, so Pad cannot do it. For "%05d" and
    // -42 the length is 1 + 0 + 2 = 3, so two zeros give "-0042". Raising length to the width then
    // makes both Pad calls write nothing. Left alignment or a precision switches the '0' flag off.
    if (directive.zero && !directive.left && !directive.hasPrecision && directive.width > length) {
        padZeros = directive.width - length;
        length = directive.width;
    }
    Pad(out, directive, length, true);
    out.Text(prefix, prefixLength);
    out.Repeat(u'0', zeros + padZeros);
    for (size_t i = count; i > 0; --i) out.Put(digits[i - 1]);
    Pad(out, directive, length, false);
}

void WideString(Output &out, const Directive &directive, const WCHAR *text)
{
    if (text == nullptr) text = u"(null)";
    size_t length = 0;
    // Without a precision the limit is the largest size_t and only the NUL ends the scan. With
    // one, the text needs no NUL as long as it holds that many characters.
    const size_t limit = directive.hasPrecision ? directive.precision : static_cast<size_t>(-1);
    while (length < limit && text[length] != 0) ++length; // reads no further than the precision
    Pad(out, directive, length, true);
    out.Text(text, length);
    Pad(out, directive, length, false);
}

void NarrowString(Output &out, const Directive &directive, const char *text)
{
    if (text == nullptr) text = "(null)";
    size_t bytes = 0;
    const size_t limit = directive.hasPrecision ? directive.precision : static_cast<size_t>(-1);
    while (bytes < limit && text[bytes] != 0) ++bytes;
    // The precision has counted bytes of the narrow text, but the width is measured on the
    // converted text, since the two lengths can differ.
    const std::u16string wide = ToUtf16(std::string_view(text, bytes));
    Pad(out, directive, wide.size(), true);
    out.Text(wide.data(), wide.size());
    Pad(out, directive, wide.size(), false);
}

void Character(Output &out, const Directive &directive, WCHAR c)
{
    // The length is 1 whatever the character, so a NUL is written and counted like any other.
    Pad(out, directive, 1, true);
    out.Put(c);
    Pad(out, directive, 1, false);
}

void Floating(Output &out, const Directive &directive, double value)
{
    // Rebuilds the directive for the C library's snprintf, for example "%-8.2f" from left, width 8
    // and precision 2. The type is fixed to 'f', which matches the double passed in.
    std::string conversion = "%";
    if (directive.left) conversion += '-';
    if (directive.zero) conversion += '0';
    if (directive.alt) conversion += '#';
    if (directive.plus) conversion += '+';
    if (directive.space) conversion += ' ';
    if (directive.width > 0) conversion += std::to_string(directive.width);
    if (directive.hasPrecision) {
        conversion += '.';
        conversion += std::to_string(directive.precision);
    }
    conversion += 'f';
    // The first call only measures; the second writes into a string with one more place for the
    // NUL. Width and flags are already applied by snprintf, so Pad is not called here.
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (length <= 0) return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion.c_str(), value);
    for (int i = 0; i < length; ++i) out.Put(static_cast<WCHAR>(static_cast<unsigned char>(text[i])));
}

// Reports in debug builds only; FormatCore copies the conversion to the output in either build.
void ReportUnknown(const char *call, const WCHAR *start, const WCHAR *end)
{
#if defined(HANDSET_DEBUG)
    const std::string conversion = ToUtf8(std::u16string_view(start, static_cast<size_t>(end - start)));
    ReportUnsupported(call, ("unknown conversion \"" + conversion + "\", copied as it stands").c_str());
#else
    (void)call;
    (void)start;
    (void)end;
#endif
}

} // namespace

// Returns the full length without the NUL, even when the buffer held less; the callers turn that
// into their own results. The format must not be NULL, and each argument must have the type its
// conversion reads.
size_t FormatCore(WCHAR *buffer, size_t size, const WCHAR *format, va_list args, FormatRules rules, const char *call)
{
    Output out(buffer, size);
    const bool library = rules == FormatRules::Library;
    const WCHAR *p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        const WCHAR *start = p++;
        Directive directive;
        // Flags may come in any order and repeat. Under the Handset rules '+' and space end the
        // loop and become an unknown type, so "%+d" comes out as "%+d" and takes no argument.
        for (;; ++p) {
            if (*p == u'-') directive.left = true;
            else if (*p == u'0') directive.zero = true;
            else if (*p == u'#') directive.alt = true;
            else if (library && *p == u'+') directive.plus = true;
            else if (library && *p == u' ') directive.space = true;
            else break;
        }
        directive.width = ReadNumber(p);
        if (*p == u'.') {
            ++p;
            directive.hasPrecision = true;
            directive.precision = ReadNumber(p);
        }
        bool sized = false; // an 'l', which changes nothing: int is 32 bits as on the handset
        // One size letter is read at most. In "%lld" the second 'l' is taken for the type, so the
        // conversion is unknown.
        if (*p == u'l') {
            sized = true;
            ++p;
        } else if (*p == u'h') {
            directive.narrow = true;
            ++p;
        }
        const WCHAR type = *p;
        bool known = true;
        switch (type) {
        case u'd':
        case u'i':
            // Refused before va_arg, so an unknown conversion takes no argument.
            if (directive.narrow) {
                known = false;
                break;
            }
            {
                const int value = va_arg(args, int);
                // Widened before the sign is changed, because the negative of the smallest int
                // does not fit an int.
                const long long wide = value;
                Integer(out, directive, type, static_cast<unsigned long long>(wide < 0 ? -wide : wide), wide < 0);
            }
            break;
        case u'u':
        case u'x':
        case u'X':
            if (directive.narrow) {
                known = false;
                break;
            }
            Integer(out, directive, type, va_arg(args, unsigned int), false);
            break;
        case u's':
            if (directive.narrow) NarrowString(out, directive, va_arg(args, const char *));
            else WideString(out, directive, va_arg(args, const WCHAR *));
            break;
        case u'c': {
            // A character passed through "..." arrives promoted to int, so it must be read as one.
            const int value = va_arg(args, int);
            if (directive.narrow) {
                const auto byte = static_cast<unsigned char>(value);
                // Only an ASCII byte stands for a character by itself; a byte such as 0xE9 is
                // written as U+FFFD.
                Character(out, directive, byte < 0x80 ? static_cast<WCHAR>(byte) : static_cast<WCHAR>(0xFFFD));
            } else {
                Character(out, directive, static_cast<WCHAR>(value));
            }
            break;
        }
        case u'f':
            if (!library || directive.narrow) {
                known = false;
                break;
            }
            Floating(out, directive, va_arg(args, double));
            break;
        case u'%':
            // Flags, width and precision are read but have no effect here: "%5%" writes a single
            // '%'.
            if (sized || directive.narrow) {
                known = false;
                break;
            }
            out.Put(u'%');
            break;
        default:
            known = false;
            break;
        }
        if (known) {
            ++p;
            continue;
        }
        // Copied as it stands, up to and with the character that made it unknown.
        const WCHAR *end = type == 0 ? p : p + 1;
        ReportUnknown(call, start, end);
        out.Text(start, static_cast<size_t>(end - start));
        p = end;
    }
    return out.Finish();
}

} // namespace handset::text
