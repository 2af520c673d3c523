// What a script defines: resources by (type, name) and the string table, with
// duplicates refused, and the layout the module carries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rc_error.h"

namespace rc {

// An integer id or an upper-case name, for resource types and names alike.
struct ResourceId {
    std::optional<std::uint16_t> number;
    std::u16string name;

    static ResourceId Number(std::uint16_t value) { return {value, {}}; }
    static ResourceId Name(const std::u16string &text); // stored upper case

    bool operator<(const ResourceId &other) const;
    bool operator==(const ResourceId &other) const { return number == other.number && name == other.name; }
    std::string Shown() const;
};

constexpr std::uint16_t kTypeBitmap = 2;
constexpr std::uint16_t kTypeIcon = 3;
constexpr std::uint16_t kTypeString = 6;
constexpr std::uint16_t kTypeRcData = 10;

struct Resource {
    ResourceId type;
    ResourceId name;
    std::vector<std::uint8_t> bytes;
    SourcePosition where;
};

class ResourceSet {
public:
    void Add(Resource resource);
    void AddString(std::uint16_t id, std::u16string text, const SourcePosition &where);

    // Every resource, the string table as its blocks of 16 (type 6, name =
    // id / 16 + 1; each string a 16-bit length and its characters, no NUL),
    // integer types and names first, each part sorted by (type, name).
    std::vector<Resource> Layout() const;

    const std::map<std::uint16_t, std::pair<std::u16string, SourcePosition>> &Strings() const { return strings_; }

private:
    std::map<std::pair<ResourceId, ResourceId>, Resource> resources_;
    std::map<std::uint16_t, std::pair<std::u16string, SourcePosition>> strings_;
};

} // namespace rc
