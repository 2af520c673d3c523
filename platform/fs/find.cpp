// Searches: '*' and '?' in the last part, matched without regard to case
// ("*.*" also takes names without a dot); the results are taken at
// FindFirstFileW and given in one stable order, by name without regard to case.
#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "kernel_object.h"
#include "platform/fs/fs_internal.h"
#include "search_results.h"

namespace handset::fs {

namespace {

using device::HostEntry;

// State behind a search handle: the finished results and the index of the next one to hand out.
// The mutex guards next when threads share the handle. onCard stays false for searches made by
// OpenSearchOver, so those do not depend on the card.
class SearchObject : public kernel::KernelObject {
public:
    const char *TypeName() const override { return "search"; }
    std::vector<WIN32_FIND_DATAW> results;
    size_t next = 0;
    std::mutex mutex;
    // A search in a folder of the card dies with it, as its files' handles do:
    // its listing would name files that are gone.
    bool onCard = false;
    std::string root;
    unsigned long long cardPulls = 0;
    DWORD Alive() const
    {
        if (!onCard) return ERROR_SUCCESS;
        // The pull count also catches a card taken out and put back between two calls, which the
        // inserted flag alone would miss.
        device::CardState card = device::CurrentCard(root);
        return card.inserted && card.pulls == cardPulls ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
    }
};

// Glob over folded names: '*' any run, '?' one unit.
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    // star is the place of the last '*' met and resume the first unit of the name not yet given to
    // it. On a mismatch that '*' takes one unit more and matching restarts behind it. With "a*b"
    // and "acbab", the first 'b' matches but leaves "ab" over, so the '*' grows until the last 'b'
    // ends the name. Going back to the last '*' is enough; earlier ones need no second try.
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

bool NameMatches(const std::u16string &foldedPattern, const std::u16string &name)
{
    // For "*.*" and "readme", the plain match fails for want of a dot, and the second try compares
    // "readme." and succeeds. A name that has a dot gets no second try.
    std::u16string folded = device::FoldName(name);
    if (Matches(foldedPattern, folded)) return true;
    // "x*.*" also takes names without a dot, as on the handset.
    return foldedPattern.size() >= 2 && foldedPattern.compare(foldedPattern.size() - 2, 2, u".*") == 0 &&
           folded.find(u'.') == std::u16string::npos && Matches(foldedPattern, folded + u".");
}

std::u16string Join(const std::u16string &folder, const std::u16string &name)
{
    // The root already ends in its separator; adding another would give a double one.
    return folder == u"\\" ? u"\\" + name : folder + u"\\" + name;
}

// Gathers the names first (host items, then ROM entries, then the card), filters them by pattern
// and resolves the ones that match. The results are left in that order; FindFirstFileW sorts them.
void Collect(const std::string &root, const HostEntry &search, std::vector<WIN32_FIND_DATAW> *results)
{
    std::u16string pattern = device::FoldName(search.lastPart);
    bool atRoot = search.parentHandset == u"\\";
    std::vector<std::u16string> names;
    std::vector<std::u16string> rom;
    if (search.inModuleFolder)
        for (const device::RomEntry &entry : device::RomEntries(root)) rom.push_back(entry.name);
    for (const device::FolderItem &item : device::ListHostFolder(search.parentHost, atRoot)) {
        // A ROM entry hides a host file of its name.
        bool hidden = std::any_of(rom.begin(), rom.end(), [&](const std::u16string &r) { return device::SameName(r, item.name); });
        if (!hidden) names.push_back(item.name);
    }
    names.insert(names.end(), rom.begin(), rom.end());
    if (atRoot && search.card.inserted) names.push_back(u"Storage Card");
    for (const std::u16string &name : names) {
        if (!NameMatches(pattern, name)) continue;
        HostEntry entry;
        std::u16string full = Join(search.parentHandset, name);
        // Each match is found as a path would be, so links, ROM entries and the card read alike.
        if (device::Resolve(full.c_str(), false, &entry) != ERROR_SUCCESS || !entry.path.exists) continue;
        // FillFindData takes the reported name from lastPart, so it is set to the name as listed.
        entry.lastPart = name;
        WIN32_FIND_DATAW data;
        FillFindData(root, entry, &data);
        results->push_back(data);
    }
}

} // namespace

// Makes a search handle over results prepared by the caller, kept in the order given. The first is
// handed out here, so next starts at 1. An empty list gives ERROR_NO_MORE_FILES, where
// FindFirstFileW gives ERROR_FILE_NOT_FOUND.
HANDLE OpenSearchOver(std::vector<WIN32_FIND_DATAW> results, WIN32_FIND_DATAW *first)
{
    if (results.empty()) {
        ::SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<SearchObject>();
    object->results = std::move(results);
    *first = object->results[0];
    object->next = 1;
    HANDLE handle = kernel::AddHandle(object);
    ::SetLastError(ERROR_SUCCESS);
    return handle;
}

} // namespace handset::fs

using namespace handset::fs;

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
{
    CountCall();
    if (findData == nullptr) HANDSET_UNSUPPORTED("FindFirstFileW", "no find data", ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    handset::device::HostEntry search;
    if (!ResolveOrFail(fileName, true, &search)) return INVALID_HANDLE_VALUE;
    if (!search.path.parentExists) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "\" and a path ending in "\" name a folder, not its entries.
    if (search.path.trailingSeparator || search.special == handset::device::Special::Root) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string root = CurrentRoot();
    auto object = std::make_shared<SearchObject>();
    object->onCard = search.path.volume == handset::device::Volume::Card;
    object->root = root;
    // The count comes from resolving the path, before the folder is listed, so a pull during the
    // listing also ends the search at the next FindNextFileW.
    object->cardPulls = search.card.pulls;
    // Without wildcards the path names one entry, and the list holds that entry or stays empty.
    if (search.wildcards) {
        Collect(root, search, &object->results);
    } else if (search.path.exists) {
        WIN32_FIND_DATAW data;
        FillFindData(root, search, &data);
        object->results.push_back(data);
    }
    if (object->results.empty()) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::stable_sort(object->results.begin(), object->results.end(),
                     [](const WIN32_FIND_DATAW &a, const WIN32_FIND_DATAW &b) {
                         std::u16string fa = handset::device::FoldName(a.cFileName);
                         std::u16string fb = handset::device::FoldName(b.cFileName);
                         // The host may hold both "README" and "Readme", which fold alike.
                         // Comparing the names as spelled puts "README" first whatever order the
                         // host listed them in.
                         if (fa != fb) return fa < fb;
                         return std::u16string_view(a.cFileName) < std::u16string_view(b.cFileName);
                     });
    *findData = object->results[0];
    object->next = 1;
    HANDLE handle = handset::kernel::AddHandle(object);
    ::SetLastError(ERROR_SUCCESS);
    return handle;
}

// Walks the list made by FindFirstFileW and does not look at the folder again. A failed call
// leaves next alone, so asking again past the end gives ERROR_NO_MORE_FILES again.
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData)
{
    CountCall();
    auto search = handset::kernel::GetHandleObjectAs<SearchObject>(findFile);
    if (!search) return Fail(ERROR_INVALID_HANDLE);
    if (findData == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(search->mutex);
    // Checked before the end of the list, so a pulled card is reported as such even when nothing
    // is left to return.
    if (DWORD dead = search->Alive()) return Fail(dead);
    if (search->next >= search->results.size()) return Fail(ERROR_NO_MORE_FILES);
    *findData = search->results[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    CountCall();
    // The type is checked first, so a handle of another kind is refused and stays open.
    if (!handset::kernel::GetHandleObjectAs<SearchObject>(findFile)) return Fail(ERROR_INVALID_HANDLE);
    return handset::kernel::CloseKernelHandle(findFile);
}
