// The device's internals shared by the device, file-system and registry
// areas: where its state lives, its settings map, the card's state, the ROM
// entries and the full form of the path resolver.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "handset/device.h"
#include "handset/types.h"

namespace handset::device {

// Host names inside the root.
inline constexpr char kStateFolder[] = ".handset";
inline constexpr char kRomFolder[] = "Windows";
inline constexpr char kDocumentsFolder[] = "My Documents";
inline constexpr char kCardFolder[] = "Storage Card";
// The card's content while it is out, inside the state folder.
inline constexpr char kPulledCardFolder[] = "card";

// The root without the one-line warning (empty when there is no device).
std::string RootQuiet();
// root + "/.handset/" + name.
std::string StatePath(const std::string &root, std::string_view name);

// ---- Settings ----
using SettingsMap = std::map<std::string, std::string, std::less<>>;
// The settings as the file holds them now (the parse is kept while the file
// is unchanged, so each call costs one stat).
std::shared_ptr<const SettingsMap> ReadSettings(const std::string &root);
// Read-modify-write under the settings lock; change returns false to write nothing.
bool UpdateSettings(const std::string &root, const std::function<bool(SettingsMap &)> &change);

// ---- Card ----
struct CardState {
    bool inserted = true;
    unsigned long long pulls = 0; // how often it was pulled: handles opened before a pull are dead
    bool operator==(const CardState &) const = default;
};
// The card's state now; runs the change callbacks when this program sees a change.
CardState CurrentCard(const std::string &root);
// Pulls or inserts the card on the device at root.
bool SetCardOn(const std::string &root, bool inserted);

// ---- Free space (free.main / free.card) ----
// The set free bytes of a volume, or false for the host's figures.
bool VolumeFreeSetting(const std::string &root, Volume volume, unsigned long long *freeBytes);
// Uses up bytes of a set free space (nothing when the volume has no setting).
void UseVolumeFree(const std::string &root, Volume volume, unsigned long long bytes);

// ---- ROM entries ----
struct RomEntry {
    std::u16string name; // handset name, e.g. "Camdeck.exe"
    std::string host;    // the host file behind it
};
// The module entries now present (built modules whose files exist, the
// running program, registered entries).
std::vector<RomEntry> RomEntries(const std::string &root);
// "\Windows", or "\Storage Card" with programs.on-card set.
std::u16string ModuleFolder(const std::string &root);

// ---- Names ----
// Simple case folding of a whole name.
std::u16string FoldName(std::u16string_view name);
bool SameName(std::u16string_view a, std::u16string_view b);
// ERROR_SUCCESS or ERROR_INVALID_NAME for one part of a path.
DWORD CheckNamePart(std::u16string_view part, bool allowWildcards);
bool HasWildcards(std::u16string_view part);

// ---- The resolver, full form ----
enum class Special {
    None,
    Root,          // "\"
    CardRoot,      // "\Storage Card" while the card is in
    FixedFolder,   // "\Windows", "\My Documents": never removed or moved
    Reserved,      // "\.handset", or "\Storage Card" with no card: neither found nor made
};

struct HostEntry {
    ResolvedPath path;             // the public part
    Special special = Special::None;
    struct stat st {};             // of the entry, when it exists
    std::string parentHost;        // host folder that holds (or would hold) the last part
    std::u16string parentHandset;  // its handset path ("\" for the root)
    std::u16string lastPart;       // the last part as stored (or as given when missing)
    std::string metaKey;           // "M/<host path in the volume>" or "C/..." (empty for ROM, root, card root)
    bool inModuleFolder = false;   // the parent is the folder that holds the ROM entries
    bool wildcards = false;        // the last part holds '*' or '?' and was not looked up
    CardState card;                // the card's state the resolution saw
};

// Resolves a handset path. ERROR_SUCCESS (the entry may be missing: see
// path.exists and path.parentExists) or the error of a malformed path or of
// no device.
DWORD Resolve(LPCWSTR path, bool allowWildcards, HostEntry *out);

// The host entries of a folder that are visible as handset names: valid
// UTF-8 names without control characters; at the root without ".handset"
// and the card's folder.
struct FolderItem {
    std::u16string name;
    std::string hostName;
};
std::vector<FolderItem> ListHostFolder(const std::string &hostFolder, bool isRoot);

} // namespace handset::device
