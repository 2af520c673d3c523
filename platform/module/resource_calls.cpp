// Resources compiled into the modules: FindResourceW and friends, LoadStringW.
#include <algorithm>
#include <cstring>

#include "handset/errors.h"
#include "handset/diag.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "handset/text.h"
#include "module_table.h"

using handset::module::ModuleRecord;
using handset::module::ModuleTable;
using handset::module::ResourceEntry;

namespace {

constexpr WORD kStringType = 6;

bool SameName(const WCHAR *stored, LPCWSTR asked)
{
    for (;; ++stored, ++asked) {
        // The end test below runs only on equal characters, so a shorter string differs at its
        // terminator and neither pointer runs past its end.
        if (handset::text::FoldCase(*stored) != handset::text::FoldCase(*asked))
            return false;
        if (*stored == 0)
            return true;
    }
}

// An id (MAKEINTRESOURCEW) or a name against one side of an entry.
bool Matches(const WCHAR *entryName, WORD entryId, LPCWSTR asked)
{
    // Ids match only entries without a name, and strings only entries with one, so the string "6"
    // never finds the id 6.
    if (IS_INTRESOURCE(asked))
        return entryName == nullptr && entryId == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(asked));
    return entryName != nullptr && SameName(entryName, asked);
}

const ResourceEntry *FindEntry(const ModuleTable::Resources &table, LPCWSTR name, LPCWSTR type, bool *typeSeen)
{
    const ResourceEntry *first = table.entries;
    const ResourceEntry *last = first + table.count;
    *typeSeen = false;
    if (!first)
        return nullptr;
    if (IS_INTRESOURCE(name) && IS_INTRESOURCE(type)) {
        // The integer part is sorted by (type, name).
        auto typeId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(type));
        auto nameId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        const ResourceEntry *end = first + table.integerEntries;
        // The binary search relies on the leading entries being sorted by type, then name. With
        // (6,1), (6,2), (6,4) in the table, asking for (6,2) stops at the second entry; an
        // unsorted table would hide entries from it.
        const ResourceEntry *found = std::lower_bound(first, end, std::make_pair(typeId, nameId),
                                                      [](const ResourceEntry &entry, std::pair<WORD, WORD> key) {
                                                          return std::make_pair(entry.typeId, entry.nameId) < key;
                                                      });
        if (found != end && found->typeId == typeId) {
            *typeSeen = true;
            if (found->nameId == nameId)
                return found;
        }
        first = end; // the rest may still hold the type with string names
    }
    // When the name or type is a string, the scan starts at the top of the table. The integer
    // entries can't match then, but they can still show that the type exists.
    for (const ResourceEntry *entry = first; entry != last; ++entry) {
        if (!Matches(entry->typeName, entry->typeId, type))
            continue;
        *typeSeen = true;
        if (Matches(entry->name, entry->nameId, name))
            return entry;
    }
    return nullptr;
}

bool FindModule(HMODULE module, ModuleTable::Resources &table)
{
    if (ModuleTable::Get().FindResources(module, table))
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

const ResourceEntry *OwnedEntry(HRSRC resource)
{
    ModuleRecord record;
    const auto *entry = reinterpret_cast<const ResourceEntry *>(resource);
    // The handle is the entry's own address. It is looked up in the module table before any field
    // is read, so a handle that belongs to no registered module fails instead of being followed.
    if (!entry || !ModuleTable::Get().FindByResource(entry, record)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return entry;
}

} // namespace

// Honours integer and string names and types.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    ModuleTable::Resources table;
    if (!FindModule(module, table))
        return nullptr;
    bool typeSeen = false;
    // The entry itself serves as the handle, with nothing allocated, so there is nothing for the
    // caller to release.
    if (const ResourceEntry *entry = FindEntry(table, name, type, &typeSeen))
        return reinterpret_cast<HRSRC>(const_cast<ResourceEntry *>(entry));
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// The resource's bytes, whichever module handle comes with it.
HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    const ResourceEntry *entry = OwnedEntry(resource);
    // Gives the address of the module's data without a copy, so it must not be used after the
    // module unloads.
    return entry ? const_cast<void *>(entry->data) : nullptr;
}

// LoadResource already returned the address, so there is nothing to lock, and null stays null.
LPVOID LockResource(HGLOBAL resourceData) { return resourceData; }

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    const ResourceEntry *entry = OwnedEntry(resource);
    // An empty resource also gives 0; only a refused handle sets the last error, in OwnedEntry.
    return entry ? entry->size : 0;
}

// Honours buffers of at least one character.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        HANDSET_UNSUPPORTED("LoadStringW", "a buffer of at least one character", ERROR_INVALID_PARAMETER, 0);
    // Every failure from here on leaves the caller an empty string instead of old contents.
    buffer[0] = 0;
    ModuleTable::Resources table;
    if (!FindModule(instance, table))
        return 0;
    // String ids are 16 bits wide; the largest, 65535, falls in block 4096.
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    bool typeSeen = false;
    // Blocks hold sixteen consecutive ids and are numbered from 1. Id 37 is in block 37 / 16 + 1 =
    // 3, which holds 32 to 47, at place 37 % 16 = 5.
    const ResourceEntry *block =
        FindEntry(table, MAKEINTRESOURCEW(id / 16 + 1), MAKEINTRESOURCEW(kStringType), &typeSeen);
    if (!block) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Sixteen strings, each a 16-bit length and its characters.
    const auto *bytes = static_cast<const unsigned char *>(block->data);
    const unsigned char *end = bytes + block->size;
    WORD length = 0;
    for (UINT i = 0;; ++i) {
        // Tested before each length is read, so a block that ends early makes the call fail.
        if (bytes + sizeof length > end) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        // Copied rather than read through a WORD pointer, so the data needs no alignment.
        std::memcpy(&length, bytes, sizeof length);
        bytes += sizeof length;
        if (i == id % 16)
            break;
        // Lengths count characters, so the step to the next string is twice as many bytes.
        bytes += length * sizeof(WCHAR);
    }
    // A length of zero marks an id without a string, which is reported like a missing block.
    if (length == 0 || bytes + length * sizeof(WCHAR) > end) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Stored strings have no terminator, so one place is kept for it. With size 5 and a string of
    // 9, four characters are copied and 4 is returned; cutting the text is not an error.
    int count = std::min<int>(length, size - 1);
    std::memcpy(buffer, bytes, count * sizeof(WCHAR));
    buffer[count] = 0;
    return count;
}
