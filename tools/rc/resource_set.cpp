/*
 * Collects the resources of a script and the strings of its string tables, then turns both into
 * one ordered list. Add and AddString fill two separate maps and refuse duplicates as they arrive,
 * so an error can name both places. Layout packs the strings into blocks that become ordinary
 * resources among the others. It works on copies, so the set stays unchanged and may be laid out
 * again.
 */
#include "resource_set.h"

#include <algorithm>

namespace rc {

// Folds only a-z, so "Logo1" and "LOGO1" are one name, while letters outside ASCII keep their case
// and stay distinct.
ResourceId ResourceId::Name(const std::u16string &text)
{
    ResourceId id;
    id.name = text;
    for (auto &c : id.name) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return id;
}

bool ResourceId::operator<(const ResourceId &other) const
{
    // Integer ids sort before names, as the module's table expects.
    if (number.has_value() != other.number.has_value())
        return number.has_value();
    if (number)
        return *number < *other.number;
    return name < other.name;
}

std::string ResourceId::Shown() const
{
    if (number)
        return std::to_string(*number);
    std::string text = "\"";
    for (char16_t c : name)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return text + "\"";
}

void ResourceSet::Add(Resource resource)
{
    auto key = std::make_pair(resource.type, resource.name);
    auto found = resources_.find(key);
    if (found != resources_.end())
        throw RcError(resource.where, "duplicate resource " + resource.name.Shown() + " of type " +
                                          resource.type.Shown() + " (first at " + found->second.where.file + ":" +
                                          std::to_string(found->second.where.line) + ")");
    // Layout generates this type itself and inserts with emplace, which keeps an existing entry; a
    // block added here could silently displace the script's strings.
    if (resource.type == ResourceId::Number(kTypeString))
        throw RcError(resource.where, "string resources come from STRINGTABLE only");
    resources_.emplace(key, std::move(resource));
}

void ResourceSet::AddString(std::uint16_t id, std::u16string text, const SourcePosition &where)
{
    auto found = strings_.find(id);
    if (found != strings_.end())
        throw RcError(where, "duplicate string id " + std::to_string(id) + " (first at " +
                                 found->second.second.file + ":" + std::to_string(found->second.second.line) + ")");
    // Layout writes the length as 16 bits, so a longer text would have its length cut.
    if (text.size() > 0xFFFF)
        throw RcError(where, "string " + std::to_string(id) + " is longer than 65535 characters");
    strings_.emplace(id, std::make_pair(std::move(text), where));
}

std::vector<Resource> ResourceSet::Layout() const
{
    std::map<std::pair<ResourceId, ResourceId>, Resource> all = resources_;
    std::map<std::uint16_t, std::vector<std::u16string>> blocks;
    std::map<std::uint16_t, SourcePosition> blockWhere;
    for (const auto &[id, entry] : strings_) {
        // Id 35 goes to block 35 / 16 + 1 = 3, slot 35 % 16 = 3.
        auto block = static_cast<std::uint16_t>(id / 16 + 1);
        auto &texts = blocks[block];
        // Unused slots stay empty and are still written, as a zero length, so that position alone
        // identifies a string.
        texts.resize(16);
        texts[id % 16] = entry.first;
        // The first insertion wins, so a block is reported at its lowest id.
        blockWhere.emplace(block, entry.second);
    }
    for (const auto &[block, texts] : blocks) {
        Resource resource;
        resource.type = ResourceId::Number(kTypeString);
        resource.name = ResourceId::Number(block);
        resource.where = blockWhere[block];
        for (const auto &text : texts) {
            auto length = static_cast<std::uint16_t>(text.size());
            resource.bytes.push_back(static_cast<std::uint8_t>(length & 0xFF));
            resource.bytes.push_back(static_cast<std::uint8_t>(length >> 8));
            for (char16_t c : text) {
                resource.bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
                resource.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
            }
        }
        all.emplace(std::make_pair(resource.type, resource.name), std::move(resource));
    }
    std::vector<Resource> layout;
    for (auto &[key, resource] : all)
        layout.push_back(resource);
    // Entries whose type and name are both integers first, for a binary search.
    std::stable_partition(layout.begin(), layout.end(), [](const Resource &r) {
        // The stable partition keeps the map's order within both parts.
        return r.type.number.has_value() && r.name.number.has_value();
    });
    return layout;
}

} // namespace rc
