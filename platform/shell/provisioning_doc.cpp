/*
 * Turns the text of a provisioning document into a flat list of registry values and refuses the
 * whole document at the first thing it does not expect. Reader is a cursor that recognises
 * literals, names, attributes and entities; DocumentReader drives it by recursive descent, passing
 * the enclosing registry key down to the elements inside. Both work from one position that only
 * moves forward, so each step relies on the one before having stopped exactly at the next token.
 * The values gather inside DocumentReader and reach the caller only once the text has been read to
 * its end.
 */
#include "provisioning_doc.h"

#include <optional>
#include <utility>

#include "handset/registry.h"
#include "platform/device/device_internal.h"

namespace handset::shell {

namespace {

// Bounds the recursion of Children. The root's children are read at depth 0 and a characteristic
// at depth 16 is refused, so 16 may nest.
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxRegistryName = 255;

struct Attribute {
    std::u16string name;
    std::u16string value;
};

// One pass over the text; every read is checked against its end.
class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipSpace()
    {
        while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
    }

    bool Take(std::u16string_view literal)
    {
        // Consumes only on a match, so callers can try one literal after another. Near the end
        // substr gives a shorter piece, which cannot equal the literal; pos_ never passes the
        // size, which substr requires.
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }

    bool Peek(std::u16string_view literal) const { return text_.substr(pos_, literal.size()) == literal; }

    // A tag's name: letters, digits, '-', '_', '.', ':'.
    std::u16string Name()
    {
        // May come back empty without an error; Attributes and Children refuse an empty name
        // themselves.
        std::size_t start = pos_;
        while (!AtEnd() && IsNameChar(text_[pos_])) ++pos_;
        return std::u16string(text_.substr(start, pos_ - start));
    }

    // Attributes up to '>' or "/>"; false on a malformed or repeated one.
    bool Attributes(std::vector<Attribute> *out)
    {
        while (true) {
            // Each attribute needs space before it, so a="1"b="2" is refused. The same test
            // refuses a root tag whose name merely starts with wap-provisioningdoc.
            bool spaced = !AtEnd() && IsSpace(text_[pos_]);
            SkipSpace();
            if (AtEnd()) return false;
            // The end of the tag stays unread, because the caller must tell an empty element from
            // one with content.
            if (Peek(u">") || Peek(u"/>")) return true;
            if (!spaced) return false;
            Attribute attribute;
            attribute.name = Name();
            if (attribute.name.empty()) return false;
            SkipSpace();
            if (!Take(u"=")) return false;
            SkipSpace();
            if (AtEnd() || (text_[pos_] != u'"' && text_[pos_] != u'\'')) return false;
            // Only the same quote character closes the value, so the other kind may stand inside
            // it.
            char16_t quote = text_[pos_++];
            while (true) {
                if (AtEnd()) return false;
                char16_t c = text_[pos_];
                if (c == quote) {
                    ++pos_;
                    break;
                }
                if (c == u'<') return false;
                if (c == u'&') {
                    // Entity has already moved past the ';', hence the continue without another
                    // step.
                    if (!Entity(&attribute.value)) return false;
                    continue;
                }
                attribute.value.push_back(c);
                ++pos_;
            }
            for (const Attribute &seen : *out)
                if (seen.name == attribute.name) return false;
            out->push_back(std::move(attribute));
        }
    }

private:
    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
    static bool IsNameChar(char16_t c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
               c == u'_' || c == u'.' || c == u':';
    }

    // At '&': the five named entities and decimal or hexadecimal character
    // references of a valid code point.
    bool Entity(std::u16string *out)
    {
        std::size_t end = text_.find(u';', pos_);
        // Leaves at most nine units between '&' and ';'. The longest code points, &#x10FFFF; and
        // &#1114111;, need eight.
        if (end == std::u16string_view::npos || end - pos_ > 10) return false;
        std::u16string_view body = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        static const std::pair<std::u16string_view, char16_t> kNamed[] = {
            {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
        for (const auto &[name, c] : kNamed) {
            if (body == name) {
                out->push_back(c);
                return true;
            }
        }
        if (body.size() < 2 || body[0] != u'#') return false;
        bool hex = body[1] == u'x';
        std::u16string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        char32_t code = 0;
        for (char16_t d : digits) {
            int v;
            if (d >= u'0' && d <= u'9') v = d - u'0';
            else if (hex && d >= u'a' && d <= u'f') v = d - u'a' + 10;
            else if (hex && d >= u'A' && d <= u'F') v = d - u'A' + 10;
            else return false;
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
            // Checked after every digit, so code is at most 0x10FFFF before the next
            // multiplication and cannot overflow 32 bits.
            if (code > 0x10FFFF) return false;
        }
        // A zero would cut a name or key short where it is passed on through c_str(), and lone
        // surrogates are not characters.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code < 0x10000) {
            out->push_back(static_cast<char16_t>(code));
        } else {
            // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give
            // 0xD83D and lower bits 0x200 give 0xDE00.
            code -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        return true;
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
};

// Null means the attribute is missing, which differs from one that is present but empty. The
// pointer holds only while the vector is unchanged.
const std::u16string *Find(const std::vector<Attribute> &attributes, std::u16string_view name)
{
    for (const Attribute &a : attributes)
        if (a.name == name) return &a.value;
    return nullptr;
}

// "HKCU\Key\Sub": the root and the key below it, every part 1-255 characters.
struct RegistryKey {
    HKEY root;
    std::u16string subKey;
};
// Gives nothing both for a type without a backslash, which is a plain group, and for a bad key
// path. Children tells the two apart by looking for the backslash.
std::optional<RegistryKey> RegistryKeyOf(std::u16string_view type)
{
    static const std::pair<std::u16string_view, HKEY> kRoots[] = {
        {u"HKCU", HKEY_CURRENT_USER}, {u"HKLM", HKEY_LOCAL_MACHINE}, {u"HKCR", HKEY_CLASSES_ROOT}};
    std::size_t slash = type.find(u'\\');
    if (slash == std::u16string_view::npos) return std::nullopt;
    for (const auto &[name, root] : kRoots) {
        if (!handset::device::SameName(type.substr(0, slash), name)) continue;
        std::u16string_view rest = type.substr(slash + 1);
        std::size_t start = 0;
        while (true) {
            std::size_t end = rest.find(u'\\', start);
            std::size_t length = (end == std::u16string_view::npos ? rest.size() : end) - start;
            // An empty part also arises from a doubled or trailing backslash: "HKCU\A\" leaves
            // "A\", whose second part has length 0.
            if (length == 0 || length > kMaxRegistryName) return std::nullopt;
            if (end == std::u16string_view::npos) break;
            start = end + 1;
        }
        return RegistryKey{root, std::u16string(rest)};
    }
    return std::nullopt;
}

// Serves one document: the position and the gathered values are not reset between calls of Read.
class DocumentReader {
public:
    explicit DocumentReader(std::u16string_view text) : in_(text) {}

    bool Read(std::vector<ProvisioningValue> *values)
    {
        in_.SkipSpace();
        if (!in_.Take(u"<wap-provisioningdoc")) return false;
        std::vector<Attribute> attributes;
        if (!in_.Attributes(&attributes) || !attributes.empty()) return false;
        if (!in_.Take(u"/>")) {
            if (!in_.Take(u">")) return false;
            if (!Children(nullptr, 0)) return false;
            if (!in_.Take(u"wap-provisioningdoc")) return false;
            in_.SkipSpace();
            if (!in_.Take(u">")) return false;
        }
        in_.SkipSpace();
        // Anything but space after the root element refuses the document, although all its values
        // were read by then.
        if (!in_.AtEnd()) return false;
        *values = std::move(values_);
        return true;
    }

private:
    // Elements up to and including "</" of the closing tag. key: the registry
    // key of the enclosing characteristic, which holds parms only.
    bool Children(const RegistryKey *key, int depth)
    {
        while (true) {
            in_.SkipSpace();
            if (in_.Take(u"</")) return true;
            if (!in_.Take(u"<")) return false;
            std::u16string name = in_.Name();
            std::vector<Attribute> attributes;
            if (!in_.Attributes(&attributes)) return false;
            bool empty = in_.Take(u"/>");
            if (!empty && !in_.Take(u">")) return false;

            if (name == u"parm") {
                // key is null directly below the root and inside a plain group, so a parm is
                // refused there.
                if (!key || !Parm(*key, attributes)) return false;
                if (!empty && !Close(u"parm", true)) return false;
            } else if (name == u"characteristic") {
                // A characteristic that names a key cannot hold another one.
                if (key || depth >= kMaxDepth) return false;
                const std::u16string *type = Find(attributes, u"type");
                if (!type || type->empty() || attributes.size() != 1) return false;
                std::optional<RegistryKey> inner = RegistryKeyOf(*type);
                if (!inner && type->find(u'\\') != std::u16string::npos) return false;
                if (!empty) {
                    // The children borrow a pointer to inner, which lives in this frame until they
                    // are done. A plain group passes null, so further characteristics may follow.
                    if (!Children(inner ? &*inner : nullptr, depth + 1)) return false;
                    if (!Close(u"characteristic", false)) return false;
                }
            } else {
                return false;
            }
        }
    }

    // After "</" (or, with open, right after the opening tag): name, then '>'.
    bool Close(std::u16string_view name, bool open)
    {
        if (open) {
            in_.SkipSpace();
            if (!in_.Take(u"</")) return false;
        }
        if (!in_.Take(name)) return false;
        in_.SkipSpace();
        return in_.Take(u">");
    }

    bool Parm(const RegistryKey &key, const std::vector<Attribute> &attributes)
    {
        const std::u16string *name = Find(attributes, u"name");
        const std::u16string *value = Find(attributes, u"value");
        // Repeated names were refused earlier, so two attributes with both found means exactly
        // these two.
        if (!name || !value || attributes.size() != 2) return false;
        if (name->empty() || name->size() > kMaxRegistryName) return false;
        // The value may be empty and has no length limit here, unlike the name.
        values_.push_back({key.root, key.subKey, *name, *value});
        return true;
    }

    Reader in_;
    std::vector<ProvisioningValue> values_;
};

} // namespace

bool ReadProvisioningDoc(std::u16string_view document, std::vector<ProvisioningValue> *values)
{
    // Cleared first, so a refused document leaves the caller with an empty list even if the vector
    // was used before.
    values->clear();
    return DocumentReader(document).Read(values);
}

} // namespace handset::shell
