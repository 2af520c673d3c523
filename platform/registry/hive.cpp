/*
 * Holds the registry tree in memory and the rules for its names. Subkeys are found through a map
 * keyed by folded name, while values are searched one after another because their order matters.
 * The tree's own methods do not check names, so a caller runs CheckKeyName or CheckValueName
 * before it adds anything.
 */
#include "platform/registry/hive.h"

#include "handset/errors.h"
#include "platform/device/device_internal.h"

namespace handset::registry {

namespace {

DWORD CheckName(std::u16string_view name, bool key)
{
    if (name.size() > 255) return ERROR_INVALID_PARAMETER;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c < 0x20 || (key && c == u'\\')) return ERROR_INVALID_PARAMETER;
        // A high surrogate must be followed by a low one, and the pair is skipped together: D83D
        // DE00 passes, D83D alone fails.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return ERROR_INVALID_PARAMETER;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    return ERROR_SUCCESS;
}

} // namespace

std::u16string FoldKeyName(std::u16string_view name) { return device::FoldName(name); }

DWORD CheckKeyName(std::u16string_view name)
{
    return name.empty() ? ERROR_INVALID_PARAMETER : CheckName(name, true);
}

// An empty name passes here, unlike for keys, since it stands for the key's default value.
DWORD CheckValueName(std::u16string_view name) { return CheckName(name, false); }

// The pointer goes into the vector, so it holds only until a value is added or deleted.
RegValue *RegKey::FindValue(std::u16string_view name)
{
    for (RegValue &value : values)
        if (device::SameName(value.name, name)) return &value;
    return nullptr;
}

void RegKey::SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data)
{
    if (RegValue *value = FindValue(name)) {
        value->type = type;
        value->data = std::move(data);
        return;
    }
    values.push_back({std::u16string(name), type, std::move(data)});
}

bool RegKey::DeleteValue(std::u16string_view name)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (device::SameName(it->name, name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

RegKey *RegKey::FindSubkey(std::u16string_view name)
{
    auto found = subkeys.find(FoldKeyName(name));
    return found == subkeys.end() ? nullptr : found->second.get();
}

RegKey *RegKey::AddSubkey(std::u16string_view name, bool *created)
{
    // A new entry starts as a null pointer and must be filled at once. An existing key keeps its
    // first spelling: adding "SOFTWARE" after "Software" returns the same key with created false.
    auto [it, inserted] = subkeys.try_emplace(FoldKeyName(name));
    if (inserted) {
        it->second = std::make_unique<RegKey>();
        it->second->name = std::u16string(name);
    }
    if (created) *created = inserted;
    return it->second.get();
}

// Erasing the entry destroys the whole tree below it, and pointers to those keys with it.
bool RegKey::DeleteSubkey(std::u16string_view name) { return subkeys.erase(FoldKeyName(name)) > 0; }

} // namespace handset::registry
