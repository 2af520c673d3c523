// Reading HTML source into pieces. The reader never runs past the source: a
// mark without its end is text, an attribute without its quote ends with the
// mark.
#include "html_parser.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace htmlview {

namespace {

// Reads HTML source in one pass into words, spaces, breaks and images, each with the style in
// force where it stood. ParseHtml splits the source into text and marks; text goes to
// Builder::Text, and marks go through ReadTag to Builder::Open, which changes the style state or
// adds a piece. Entities are decoded only after that split, so "&lt;b&gt;" shows as text and never
// becomes a mark. Links and images go into lists of their own, and pieces refer to them by index.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string LowerText(std::u16string s)
{
    for (char16_t &c : s) c = Lower(c);
    return s;
}

// Writes one code point as UTF-16. Zero, surrogates and values above 0x10FFFF become U+FFFD, so
// the output holds no half pair from a numeric entity.
void AppendCodePoint(std::u16string &out, std::uint32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // For 0x1F600 this leaves 0xF600: the upper ten bits give 0xD83D, the lower ten 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

struct Tag {
    std::u16string name;  // lower case, without the '/'
    bool closing = false;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;  // names lower case

    // The name must be given in lower case. Of duplicate attributes the first wins. The pointer is
    // valid only as long as the tag is.
    const std::u16string *Attribute(const std::u16string &name) const
    {
        for (const auto &a : attributes)
            if (a.first == name) return &a.second;
        return nullptr;
    }
};

// The mark between '<' and '>' (both excluded).
Tag ReadTag(const std::u16string &mark)
{
    Tag tag;
    std::size_t i = 0, n = mark.size();
    while (i < n && IsSpace(mark[i])) ++i;
    if (i < n && mark[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    // A slash ends the name, so "br/" reads as "br".
    std::size_t start = i;
    while (i < n && !IsSpace(mark[i]) && mark[i] != u'/') ++i;
    tag.name = LowerText(mark.substr(start, i - start));
    while (i < n) {
        while (i < n && (IsSpace(mark[i]) || mark[i] == u'/')) ++i;
        start = i;
        while (i < n && !IsSpace(mark[i]) && mark[i] != u'=' && mark[i] != u'/') ++i;
        std::u16string name = LowerText(mark.substr(start, i - start));
        // Reached at the end of the mark or at a '=' with no name before it. Nothing would move i
        // past that '=', so without the break the loop would not end.
        if (name.empty()) break;
        while (i < n && IsSpace(mark[i])) ++i;
        std::u16string value;
        if (i < n && mark[i] == u'=') {
            ++i;
            while (i < n && IsSpace(mark[i])) ++i;
            if (i < n && (mark[i] == u'"' || mark[i] == u'\'')) {
                char16_t quote = mark[i++];
                start = i;
                while (i < n && mark[i] != quote) ++i;
                value = mark.substr(start, i - start);
                if (i < n) ++i;
            } else {
                // Without quotes only white space ends the value, so the slashes of a path stay in
                // it.
                start = i;
                while (i < n && !IsSpace(mark[i])) ++i;
                value = mark.substr(start, i - start);
            }
        }
        // An attribute without '=' is kept with an empty value, which differs from a missing one,
        // for which Attribute returns null.
        tag.attributes.emplace_back(std::move(name), DecodeEntities(value));
    }
    return tag;
}

// font size: "3", "+1", "-2"; relative sizes count from 3.
int FontSize(const std::u16string &value, int current)
{
    if (value.empty()) return current;
    std::size_t i = 0;
    int sign = 0;
    if (value[0] == u'+' || value[0] == u'-') {
        sign = value[0] == u'+' ? 1 : -1;
        i = 1;
    }
    int number = 0;
    bool digits = false;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        // The cap keeps a long row of digits from overflowing; anything that large is clamped to 7
        // in the end anyway.
        number = std::min(number * 10 + (value[i] - u'0'), 100);
        digits = true;
    }
    if (!digits) return current;
    // "+1" gives 4 and "-2" gives 1, whatever the size around it; "9" is clamped to 7. Characters
    // after the digits are ignored.
    int size = sign ? 3 + sign * number : number;
    return std::clamp(size, 1, 7);
}

// Holds the style state between marks: counters for bold and centre, stacks for font sizes and
// links. Pieces copy the state when they are added, so later marks do not change them.
class Builder {
public:
    Parsed parsed;

    void Text(const std::u16string &raw)
    {
        std::u16string text = DecodeEntities(raw);
        std::u16string word;
        for (char16_t c : text) {
            // The no-break space is not in IsSpace, so "a&nbsp;b" stays one word and cannot be
            // wrapped.
            if (IsSpace(c)) {
                Word(word);
                Space();
            } else {
                word.push_back(c);
            }
        }
        // The end of the text ends the word as well: "a<b>b</b>" makes two words with no space
        // between them, and the layout sets them side by side.
        Word(word);
    }

    void Open(const Tag &tag)
    {
        const std::u16string &name = tag.name;
        // A closing mark without its opening one must change nothing, hence the checks for zero
        // and for empty stacks.
        if (tag.closing) {
            if (name == u"center" && centre_ > 0) --centre_;
            else if (name == u"b" && bold_ > 0) --bold_;
            else if (name == u"font" && !sizes_.empty()) sizes_.pop_back();
            else if (name == u"a" && !links_.empty()) links_.pop_back();
            return;
        }
        if (name == u"center") {
            ++centre_;
        } else if (name == u"b") {
            ++bold_;
        } else if (name == u"font") {
            const std::u16string *size = tag.Attribute(u"size");
            // A font mark without a size still pushes the current one, so that its closing mark
            // pops its own entry and not an outer one.
            sizes_.push_back(size ? FontSize(*size, Current().size) : Current().size);
        } else if (name == u"br") {
            Piece p;
            p.kind = Piece::Kind::Break;
            p.style = Current();
            parsed.pieces.push_back(p);
        } else if (name == u"a") {
            const std::u16string *href = tag.Attribute(u"href");
            // An anchor without href pushes -1: its text is no link, and its closing mark still
            // finds an entry to pop.
            int index = -1;
            if (href) {
                index = static_cast<int>(parsed.links.size());
                parsed.links.push_back(*href);
            }
            links_.push_back(index);
        } else if (name == u"img") {
            const std::u16string *src = tag.Attribute(u"src");
            Piece p;
            p.kind = Piece::Kind::Image;
            p.image = static_cast<int>(parsed.images.size());
            p.style = Current();
            // A missing src is stored as an empty string to keep the image index and the list in
            // step.
            parsed.images.push_back(src ? *src : std::u16string());
            parsed.pieces.push_back(p);
        }
        // html, body and every other tag: only their text counts.
    }

private:
    Style Current() const
    {
        Style s;
        s.size = sizes_.empty() ? 3 : sizes_.back();
        s.bold = bold_ > 0;
        s.centre = centre_ > 0;
        s.link = links_.empty() ? -1 : links_.back();
        return s;
    }
    void Word(std::u16string &word)
    {
        if (word.empty()) return;
        Piece p;
        p.text = std::move(word);
        p.style = Current();
        parsed.pieces.push_back(std::move(p));
        // The caller goes on filling the same string, and a moved-from string has no guaranteed
        // content.
        word.clear();
    }
    void Space()
    {
        // Only a space directly after a word is kept, so a run of white space, line ends included,
        // becomes one piece.
        if (parsed.pieces.empty() || parsed.pieces.back().kind != Piece::Kind::Word) return;
        Piece p;
        p.kind = Piece::Kind::Space;
        p.style = Current();
        parsed.pieces.push_back(p);
    }
    std::vector<int> sizes_;
    std::vector<int> links_;
    int centre_ = 0;
    int bold_ = 0;
};

// Names are compared as written, so "&AMP;" is not recognised.
const std::pair<const char16_t *, char16_t> kNamed[] = {
    {u"amp", u'&'},   {u"lt", u'<'},      {u"gt", u'>'},      {u"quot", u'"'},
    {u"apos", u'\''}, {u"nbsp", u'\u00A0'}, {u"copy", u'\u00A9'}, {u"reg", u'\u00AE'},
};

} // namespace

// Goes through the text once and does not read its own output again: "&amp;lt;" gives "&lt;", not
// "<".
std::u16string DecodeEntities(const std::u16string &text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t end = text.find(u';', i + 1);
        // At most nine characters may stand between '&' and ';'. A lone ampersand thus does not
        // pair with a semicolon far along in the text.
        if (end == std::u16string::npos || end - i > 10) {
            out.push_back(text[i++]);
            continue;
        }
        std::u16string name = text.substr(i + 1, end - i - 1);
        bool done = false;
        if (name.size() > 1 && name[0] == u'#') {
            bool hex = name[1] == u'x' || name[1] == u'X';
            std::uint32_t cp = 0;
            bool digits = false, bad = false;
            for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
                char16_t c = Lower(name[k]);
                int d = c >= u'0' && c <= u'9' ? c - u'0' : (hex && c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1);
                if (d < 0) {
                    bad = true;
                    break;
                }
                // "&#x41;" gives 4 * 16 + 1 = 65. The cap is one above the last valid code point:
                // a longer number stays there without overflowing and ends as U+FFFD.
                cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
                digits = true;
            }
            if (digits && !bad) {
                AppendCodePoint(out, cp);
                done = true;
            }
        } else {
            for (const auto &named : kNamed)
                if (name == named.first) {
                    out.push_back(named.second);
                    done = true;
                    break;
                }
        }
        if (done) {
            i = end + 1;
        } else {
            // Only the '&' is passed over, so an entity inside the rejected stretch is still
            // found: "&foo&lt;" gives "&foo<".
            out.push_back(text[i++]);  // an unknown entity stays as written
        }
    }
    return out;
}

Parsed ParseHtml(const std::u16string &source)
{
    Builder b;
    std::size_t i = 0, n = source.size();
    std::u16string text;
    while (i < n) {
        if (source[i] != u'<') {
            text.push_back(source[i++]);
            continue;
        }
        if (source.compare(i, 4, u"<!--") == 0) {
            std::size_t end = source.find(u"-->", i + 4);
            // A comment without its end swallows the rest of the source. One inside a word does
            // not split it, because the text collected so far is not handed over here.
            i = end == std::u16string::npos ? n : end + 3;
            continue;
        }
        std::size_t close = source.find(u'>', i + 1);
        if (close == std::u16string::npos) {  // a mark without its end is text
            text.append(source, i, std::u16string::npos);
            break;
        }
        // The text before the mark must be added first, while the style from before the mark still
        // holds.
        b.Text(text);
        text.clear();
        b.Open(ReadTag(source.substr(i + 1, close - i - 1)));
        i = close + 1;
    }
    b.Text(text);
    return std::move(b.parsed);
}

} // namespace htmlview
