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
    Output(WCHAR *buffer, size_t size) : m_buffer(buffer), m_room(size == 0 ? 0 : size - 1), m_size(size) {}

    void Put(WCHAR c)
    {
        if (m_length < m_room) m_buffer[m_length] = c;
        ++m_length;
    }
    void Repeat(WCHAR c, size_t count)
    {
        for (size_t i = 0; i < count && m_length < m_room; ++i) m_buffer[m_length + i] = c;
        m_length += count;
    }
    void Text(const WCHAR *text, size_t count)
    {
        const size_t fits = m_length < m_room ? std::min(count, m_room - m_length) : 0;
        std::copy_n(text, fits, m_buffer + m_length);
        m_length += count;
    }
    size_t Finish()
    {
        if (m_size > 0) m_buffer[std::min(m_length, m_room)] = 0;
        return m_length;
    }

private:
    WCHAR *m_buffer;
    size_t m_room;
    size_t m_size;
    size_t m_length = 0;
};

struct Spec {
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

size_t ReadNumber(const WCHAR *&p)
{
    size_t n = 0;
    while (*p >= u'0' && *p <= u'9') {
        n = std::min(n * 10 + static_cast<size_t>(*p - u'0'), kMaxField);
        ++p;
    }
    return n;
}

void Pad(Output &out, const Spec &spec, size_t length, bool before)
{
    if (spec.width > length && spec.left != before) out.Repeat(u' ', spec.width - length);
}

void Integer(Output &out, const Spec &spec, WCHAR type, unsigned long long magnitude, bool negative)
{
    WCHAR digits[24];
    size_t count = 0;
    const unsigned base = (type == u'x' || type == u'X') ? 16 : 10;
    const char *symbols = type == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (unsigned long long v = magnitude; v != 0; v /= base) digits[count++] = static_cast<WCHAR>(symbols[v % base]);
    // The C rules: precision is the minimum digits, and 0 with precision 0 has none.
    const size_t minimum = spec.hasPrecision ? spec.precision : 1;
    const size_t zeros = minimum > count ? minimum - count : 0;

    WCHAR prefix[2];
    size_t prefixLength = 0;
    if (negative) {
        prefix[prefixLength++] = u'-';
    } else if ((type == u'd' || type == u'i') && (spec.plus || spec.space)) {
        prefix[prefixLength++] = spec.plus ? u'+' : u' ';
    } else if (spec.alt && base == 16 && magnitude != 0) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = type;
    }

    size_t length = prefixLength + zeros + count;
    size_t padZeros = 0;
    if (spec.zero && !spec.left && !spec.hasPrecision && spec.width > length) {
        padZeros = spec.width - length;
        length = spec.width;
    }
    Pad(out, spec, length, true);
    out.Text(prefix, prefixLength);
    out.Repeat(u'0', zeros + padZeros);
    for (size_t i = count; i > 0; --i) out.Put(digits[i - 1]);
    Pad(out, spec, length, false);
}

void WideString(Output &out, const Spec &spec, const WCHAR *text)
{
    if (text == nullptr) text = u"(null)";
    size_t length = 0;
    const size_t limit = spec.hasPrecision ? spec.precision : static_cast<size_t>(-1);
    while (length < limit && text[length] != 0) ++length; // reads no further than the precision
    Pad(out, spec, length, true);
    out.Text(text, length);
    Pad(out, spec, length, false);
}

void NarrowString(Output &out, const Spec &spec, const char *text)
{
    if (text == nullptr) text = "(null)";
    size_t bytes = 0;
    const size_t limit = spec.hasPrecision ? spec.precision : static_cast<size_t>(-1);
    while (bytes < limit && text[bytes] != 0) ++bytes;
    const std::u16string wide = ToUtf16(std::string_view(text, bytes));
    Pad(out, spec, wide.size(), true);
    out.Text(wide.data(), wide.size());
    Pad(out, spec, wide.size(), false);
}

void Character(Output &out, const Spec &spec, WCHAR c)
{
    Pad(out, spec, 1, true);
    out.Put(c);
    Pad(out, spec, 1, false);
}

void Floating(Output &out, const Spec &spec, double value)
{
    std::string conversion = "%";
    if (spec.left) conversion += '-';
    if (spec.zero) conversion += '0';
    if (spec.alt) conversion += '#';
    if (spec.plus) conversion += '+';
    if (spec.space) conversion += ' ';
    if (spec.width > 0) conversion += std::to_string(spec.width);
    if (spec.hasPrecision) {
        conversion += '.';
        conversion += std::to_string(spec.precision);
    }
    conversion += 'f';
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (length <= 0) return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion.c_str(), value);
    for (int i = 0; i < length; ++i) out.Put(static_cast<WCHAR>(static_cast<unsigned char>(text[i])));
}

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
        Spec spec;
        for (;; ++p) {
            if (*p == u'-') spec.left = true;
            else if (*p == u'0') spec.zero = true;
            else if (*p == u'#') spec.alt = true;
            else if (library && *p == u'+') spec.plus = true;
            else if (library && *p == u' ') spec.space = true;
            else break;
        }
        spec.width = ReadNumber(p);
        if (*p == u'.') {
            ++p;
            spec.hasPrecision = true;
            spec.precision = ReadNumber(p);
        }
        bool sized = false; // an 'l', which changes nothing: int is 32 bits as on the handset
        if (*p == u'l') {
            sized = true;
            ++p;
        } else if (*p == u'h') {
            spec.narrow = true;
            ++p;
        }
        const WCHAR type = *p;
        bool known = true;
        switch (type) {
        case u'd':
        case u'i':
            if (spec.narrow) {
                known = false;
                break;
            }
            {
                const int value = va_arg(args, int);
                const long long wide = value;
                Integer(out, spec, type, static_cast<unsigned long long>(wide < 0 ? -wide : wide), wide < 0);
            }
            break;
        case u'u':
        case u'x':
        case u'X':
            if (spec.narrow) {
                known = false;
                break;
            }
            Integer(out, spec, type, va_arg(args, unsigned int), false);
            break;
        case u's':
            if (spec.narrow) NarrowString(out, spec, va_arg(args, const char *));
            else WideString(out, spec, va_arg(args, const WCHAR *));
            break;
        case u'c': {
            const int value = va_arg(args, int);
            if (spec.narrow) {
                const auto byte = static_cast<unsigned char>(value);
                Character(out, spec, byte < 0x80 ? static_cast<WCHAR>(byte) : static_cast<WCHAR>(0xFFFD));
            } else {
                Character(out, spec, static_cast<WCHAR>(value));
            }
            break;
        }
        case u'f':
            if (!library || spec.narrow) {
                known = false;
                break;
            }
            Floating(out, spec, va_arg(args, double));
            break;
        case u'%':
            if (sized || spec.narrow) {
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
