// The one resolver between handset paths and host paths. Each part is found
// in its host folder by its exact spelling first, else without regard to
// case (the first such host name in byte order); missing parts keep the
// spelling given. Links are followed only while they stay inside the device
// and out of ".handset".
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

#include "handset/errors.h"
#include "handset/text.h"
#include "platform/device/device_internal.h"

namespace handset::device {

namespace {

// Turns handset paths into host paths, lists host folders and maps host paths back. Resolve checks
// the whole string first, then walks its parts from the root, extending a host path and a handset
// path in step; LookUp finds ordinary parts, and ROM entries are tried before it for the last part
// in the module folder. A part that is not found is no error: the result is ERROR_SUCCESS without
// exists being set, so callers must test the flags. Containment is tested by whole components, so
// /d/a holds /d/a/b but not /d/ab.
bool StartsWithFolder(const std::string &path, const std::string &folder)
{
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// A link is followed when its target stays inside the root and out of the
// state folder; host becomes the target.
bool FollowLink(const std::string &root, std::string *host, struct stat *st)
{
    char buffer[PATH_MAX];
    // realpath resolves the whole chain of links, so the containment test sees the final target
    // and not the link's own text. A dangling link fails here, and LookUp then reports the part as
    // not found.
    if (::realpath(host->c_str(), buffer) == nullptr) return false;
    std::string target = buffer;
    if (!StartsWithFolder(target, root) || StartsWithFolder(target, StatePath(root, {}))) return false;
    if (::stat(target.c_str(), st) != 0) return false;
    *host = target;
    return true;
}

// Resolve handles these two names itself at the root, before it looks in the host folder, so the
// listing leaves out host entries spelled like them in any case.
bool IsHiddenAtRoot(std::u16string_view name)
{
    return SameName(name, u".handset") || SameName(name, u"Storage Card");
}

// Finds one part in a host folder. host gets the entry's host path.
bool LookUp(const std::string &root, const std::string &folder, const std::string &utf8, std::u16string_view part,
            bool atRoot, std::string *host, std::u16string *storedName, struct stat *st)
{
    std::string exact = folder + "/" + utf8;
    if (::lstat(exact.c_str(), st) == 0) {
        *host = exact;
        *storedName = std::u16string(part);
    } else {
        // readdir promises no order, so taking the smallest host name makes the choice repeatable:
        // with README and Readme on the host, a search for readme gets README. best points into
        // items, so the list must stay unchanged until its names are copied out.
        const FolderItem *best = nullptr;
        std::vector<FolderItem> items = ListHostFolder(folder, atRoot);
        for (const FolderItem &item : items)
            if (SameName(item.name, part) && (best == nullptr || item.hostName < best->hostName)) best = &item;
        if (best == nullptr) return false;
        *host = folder + "/" + best->hostName;
        *storedName = best->name;
        if (::lstat(host->c_str(), st) != 0) return false;
    }
    if (S_ISLNK(st->st_mode)) return FollowLink(root, host, st);
    return true;
}

} // namespace

std::vector<FolderItem> ListHostFolder(const std::string &hostFolder, bool isRoot)
{
    std::vector<FolderItem> items;
    DIR *dir = ::opendir(hostFolder.c_str());
    // A folder that cannot be opened gives the same empty list as one with nothing in it; callers
    // cannot tell the two apart.
    if (dir == nullptr) return items;
    while (struct dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::u16string wide = handset::text::ToUtf16(name);
        // Names that are not valid UTF-8 or that no handset path can spell stay invisible.
        if (handset::text::ToUtf8(wide) != name || CheckNamePart(wide, false) != ERROR_SUCCESS) continue;
        if (isRoot && IsHiddenAtRoot(wide)) continue;
        items.push_back({std::move(wide), std::move(name)});
    }
    ::closedir(dir);
    return items;
}

DWORD Resolve(LPCWSTR path, bool allowWildcards, HostEntry *out)
{
    *out = HostEntry{};
    if (path == nullptr) return ERROR_INVALID_PARAMETER;
    size_t length = wcslen(path);
    // MAX_PATH includes the terminating null, so the longest path accepted has MAX_PATH - 1 units.
    if (length >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (length == 0 || path[0] != u'\\') return ERROR_PATH_NOT_FOUND;

    std::u16string_view rest(path + 1, length - 1);
    if (!rest.empty() && rest.back() == u'\\') {
        out->path.trailingSeparator = true;
        rest.remove_suffix(1);
    }
    std::vector<std::u16string_view> parts;
    while (!rest.empty()) {
        size_t separator = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, separator);
        parts.push_back(part);
        if (separator == std::u16string_view::npos) break;
        rest.remove_prefix(separator + 1);
        if (rest.empty()) return ERROR_INVALID_NAME; // "\a\\" : an empty part
    }
    // Wildcards may stand only in the final part: \a\*.txt can pass, \a*\b cannot. All parts are
    // checked before the root is asked for, so a bad name gives ERROR_INVALID_NAME even when there
    // is no device.
    for (size_t i = 0; i < parts.size(); ++i) {
        DWORD error = CheckNamePart(parts[i], allowWildcards && i + 1 == parts.size());
        if (error != ERROR_SUCCESS) return error;
    }

    std::string root = Root();
    if (root.empty()) return ERROR_PATH_NOT_FOUND;
    out->card = CurrentCard(root);
    const std::string cardHost = root + "/" + kCardFolder;

    ResolvedPath &result = out->path;
    if (parts.empty()) {
        out->special = Special::Root;
        result.host = root;
        result.handset = u"\\";
        result.exists = result.directory = true;
        result.trailingSeparator = false;
        ::stat(root.c_str(), &out->st);
        return ERROR_SUCCESS;
    }

    std::u16string moduleFolder = ModuleFolder(root);
    std::string host = root;
    std::u16string handset;
    bool atRoot = true;
    // The host path, handset path, volume and file-table key of what was walked.
    auto finish = [&]() {
        result.host = host;
        result.handset = handset;
        result.volume = StartsWithFolder(host, cardHost) ? Volume::Card : Volume::Main;
        // A volume's own folder has no path after it, and substr would be asked to start past the
        // end and throw, so it returns here without a key. Otherwise the key is the volume's
        // letter and the path inside it: a file x.txt at the top of the card gets C/x.txt.
        if (out->special == Special::CardRoot || out->special == Special::Reserved || result.inRom ||
            host == cardHost || host == root)
            return ERROR_SUCCESS;
        if (result.volume == Volume::Card)
            out->metaKey = "C/" + host.substr(cardHost.size() + 1);
        else
            out->metaKey = "M/" + host.substr(root.size() + 1);
        return ERROR_SUCCESS;
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        std::u16string_view part = parts[i];
        bool last = i + 1 == parts.size();
        std::string utf8 = handset::text::ToUtf8(part);
        // The host limits a name in bytes, not UTF-16 units: 100 letters of three bytes each make
        // 300 bytes, over a NAME_MAX of 255, though the handset path itself is short enough.
        if (utf8.size() > NAME_MAX) return ERROR_FILENAME_EXCED_RANGE;
        // Taken before the last part is joined on, so these fields describe the folder that holds
        // it.
        if (last) {
            out->parentHost = host;
            out->parentHandset = handset.empty() ? std::u16string(u"\\") : handset;
            out->inModuleFolder = SameName(out->parentHandset, moduleFolder);
        }
        // Ends the walk at part i. Only when that is the last part does parentExists become true;
        // for \a\b\c with no a, the three names are still joined to both paths but the parent
        // fields are cleared.
        auto missing = [&](Special special) {
            // The rest of the path keeps the spelling given.
            out->special = last ? special : Special::None;
            result.parentExists = last;
            out->lastPart = std::u16string(parts.back());
            for (size_t j = i; j < parts.size(); ++j) {
                host += "/" + handset::text::ToUtf8(parts[j]);
                handset += u"\\";
                handset += parts[j];
            }
            if (!last) {
                out->parentHost.clear();
                out->parentHandset.clear();
            }
            return finish();
        };

        // Caught before LookUp, which would otherwise find the real state folder on the host and
        // report it as existing.
        if (atRoot && SameName(part, u".handset")) return missing(Special::Reserved);
        // The card's name is mapped to its own host folder instead of being looked up. Without an
        // inserted card, or with that folder gone, the path counts as missing, and as reserved if
        // the card is its last part.
        if (atRoot && SameName(part, u"Storage Card")) {
            struct stat st;
            if (!out->card.inserted || ::stat(cardHost.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return missing(Special::Reserved);
            host = cardHost;
            handset = u"\\Storage Card";
            atRoot = false;
            if (last) {
                out->special = Special::CardRoot;
                out->st = st;
                out->lastPart = u"Storage Card";
                result.exists = result.directory = true;
            }
            continue;
        }
        // A pattern is not looked up: both paths carry it as text, parentHost names the folder to
        // search, and exists is not set.
        if (last && allowWildcards && HasWildcards(part)) {
            out->wildcards = true;
            out->lastPart = std::u16string(part);
            host += "/" + utf8;
            handset += u"\\";
            handset += part;
            break;
        }
        // A ROM entry wins over a host file of the same name. Its host file may lie outside the
        // root, so the result is filled in here and returned without finish, which cuts the root's
        // length off the host path.
        if (last && out->inModuleFolder) {
            const std::u16string &parentHandset = out->parentHandset;
            for (RomEntry &entry : RomEntries(root)) {
                if (!SameName(entry.name, part)) continue;
                struct stat st;
                // When the backing file is gone, the search stops and the name is looked up in the
                // host folder like any other.
                if (::stat(entry.host.c_str(), &st) != 0) break;
                out->st = st;
                out->lastPart = entry.name;
                result.host = entry.host;
                result.handset = parentHandset + u"\\" + entry.name;
                result.volume = SameName(parentHandset, u"\\Storage Card") ? Volume::Card : Volume::Main;
                result.exists = true;
                result.inRom = true;
                return ERROR_SUCCESS;
            }
        }

        std::string found;
        std::u16string storedName;
        struct stat st;
        if (!LookUp(root, host, utf8, part, atRoot, &found, &storedName, &st)) return missing(Special::None);
        if (!last && !S_ISDIR(st.st_mode)) {
            // A file where a folder should be: the rest cannot exist.
            host = found;
            handset += u"\\";
            handset += storedName;
            // host already holds this part, so the index moves past it before missing adds the
            // rest. last was worked out earlier and stays false, so parentExists is false even
            // when just one part remains.
            ++i;
            return missing(Special::None);
        }
        if (atRoot && last && S_ISDIR(st.st_mode) &&
            (found == root + "/" + kRomFolder || found == root + "/" + kDocumentsFolder))
            out->special = Special::FixedFolder;
        host = found;
        handset += u"\\";
        handset += storedName;
        // The special names apply to the first part alone; in \a\.handset the second part is
        // looked up like any other.
        atRoot = false;
        if (last) {
            out->st = st;
            out->lastPart = storedName;
            result.exists = true;
            result.directory = S_ISDIR(st.st_mode);
        }
    }

    return finish();
}

DWORD ResolvePath(LPCWSTR path, ResolvedPath *out, bool allowWildcards)
{
    HostEntry entry;
    DWORD error = Resolve(path, allowWildcards, &entry);
    // On an error the caller's result is left as it was.
    if (error == ERROR_SUCCESS) *out = std::move(entry.path);
    return error;
}

bool HandsetPathFromHost(std::string_view hostPath, std::u16string *out)
{
    std::string root = RootQuiet();
    if (root.empty()) return false;
    std::string host(hostPath);
    char buffer[PATH_MAX];
    // A path that does not exist keeps its text, so it matches only if it already begins with the
    // canonical root.
    if (::realpath(host.c_str(), buffer) != nullptr) host = buffer;
    if (!StartsWithFolder(host, root)) {
        // A built module is the ROM entry that it backs.
        for (const RomEntry &entry : RomEntries(root)) {
            if (entry.host != host) continue;
            *out = ModuleFolder(root) + u"\\" + entry.name;
            return true;
        }
        return false;
    }
    if (StartsWithFolder(host, StatePath(root, {}))) return false;
    std::string inside = host.substr(root.size());
    if (inside.empty()) {
        *out = u"\\";
        return true;
    }
    std::u16string path = handset::text::ToUtf16(inside);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    if (path.size() >= MAX_PATH) return false;
    *out = std::move(path);
    return true;
}

} // namespace handset::device
