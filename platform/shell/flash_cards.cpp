// FindFirstFlashCard and FindNextFlashCard: the device's storage cards as a
// search that FindNextFileW-like calls step through and FindClose ends.
#include <vector>

#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/shell.h"
#include "handset/text.h"
#include "search_results.h"
#include "test_switches.h"

namespace {

constexpr DWORD kCardAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;

// The folder's own entry where it exists, reported as a card.
WIN32_FIND_DATAW CardEntry(const std::u16string &name)
{
    WIN32_FIND_DATAW data{};
    std::u16string path = u"\\" + name;
    HANDLE search = FindFirstFileW(path.c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    } else {
        data = WIN32_FIND_DATAW{};
        std::size_t units = std::min<std::size_t>(name.size(), MAX_PATH - 1);
        std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(units), data.cFileName);
    }
    data.dwFileAttributes = kCardAttributes;
    return data;
}

} // namespace

HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW findData)
{
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<WIN32_FIND_DATAW> cards;
    for (const std::u16string &name : handset::shell::ExtraFlashCards()) cards.push_back(CardEntry(name));
    if (GetFileAttributesW(u"\\Storage Card") != INVALID_FILE_ATTRIBUTES) cards.push_back(CardEntry(u"Storage Card"));
    return handset::fs::OpenSearchOver(std::move(cards), findData);
}

BOOL FindNextFlashCard(HANDLE search, LPWIN32_FIND_DATAW findData) { return FindNextFileW(search, findData); }
