// The simulated handset's device: its root on the host (HANDSET_ROOT), its
// settings, its storage card, its ROM folder, and the one mapping between
// handset paths and host paths that every file call and every adapter needing
// a host path goes through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "handset/types.h"

namespace handset::device {

// ---- The device root -------------------------------------------------------

// The host folder that stands for "\": the one a test hook chose, else
// HANDSET_ROOT. Empty with ERROR_PATH_NOT_FOUND when there is no device (the
// first such failure writes one line on standard error naming the variable).
HANDSET_API std::string Root();

struct DeviceOptions {
    std::string layout = "176x220";          // or "240x320"
    std::vector<std::string> registrySeeds;  // .reg texts merged into the new hive
};

// Makes a device in root (created when missing): "Windows", "My Documents",
// the hidden ".handset" and an inserted, empty storage card. An existing
// device is kept as it is unless fresh is set, which replaces it.
HANDSET_API bool CreateDevice(const std::string &root, const DeviceOptions &options, bool fresh);

// TRUE when root holds a device made by CreateDevice.
HANDSET_API bool IsDevice(const std::string &root);

// ---- Device settings -------------------------------------------------------
// One NAME=VALUE text file in ".handset", read at each use and written
// atomically. Names: layout, card, free.main, free.card, programs.on-card,
// battery, battery.charging, memory, clock, tz-bias, language, mms-limit,
// camera.source, camera.v4l2, camera.file, camera.rate, mic.source,
// mic.signal, mic.wav, mic.alsa.

// The setting's value, or fallback when it is not set or there is no device.
HANDSET_API std::string ReadSetting(std::string_view name, std::string_view fallback = {});
// Sets one setting (an empty value removes it). "card" with "in" or "out"
// inserts or pulls the card. FALSE with last error on failure.
HANDSET_API bool WriteSetting(std::string_view name, std::string_view value);

// ---- The storage card ------------------------------------------------------

// Whether "\Storage Card" exists now (re-read from the settings).
HANDSET_API bool CardInserted();
// Inserts or pulls the card: pulling moves its content into ".handset" and
// every handle open on it fails from then on (ERROR_DEVICE_NOT_CONNECTED).
HANDSET_API bool SetCardInserted(bool inserted);

// Called on the thread of the file call that first sees a change of the card
// (made by this program or another), for the shell's notifications.
using CardChangeCallback = void (*)(bool inserted, void *context);
HANDSET_API int AddCardChangeCallback(CardChangeCallback callback, void *context);
HANDSET_API void RemoveCardChangeCallback(int id);
// Looks at the card's setting now and runs the callbacks when it changed.
HANDSET_API void CheckCard();

// ---- Handset paths and host paths -----------------------------------------

enum class Volume { Main, Card };

struct ResolvedPath {
    std::string host;         // host path: existing parts in their stored spelling, the rest as given
    std::u16string handset;   // the handset path in the same spelling, without a trailing "\"
    Volume volume = Volume::Main;
    bool exists = false;      // the whole path names an entry
    bool directory = false;   // ... and it is a folder
    bool parentExists = true; // every part but the last is an existing folder
    bool inRom = false;       // a module entry of the ROM folder (host is the built binary)
    bool trailingSeparator = false;  // the path ended in "\" (not the root)
};

// Resolves a handset path. ERROR_SUCCESS, or the error the file calls report
// for it (ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE).
// allowWildcards lets '*' and '?' stand in the last part (searches).
HANDSET_API DWORD ResolvePath(LPCWSTR path, ResolvedPath *out, bool allowWildcards = false);

// The reverse: the handset path of a host path inside the device (or of a
// built module that is a ROM entry); FALSE for anything else.
HANDSET_API bool HandsetPathFromHost(std::string_view hostPath, std::u16string *out);

// ---- The ROM folder and the system's modules -------------------------------

// Where a module of the system appears: "\Windows\" + its handset name, or
// the card's folder with programs.on-card set ("\Storage Card\" + name).
// GetModuleFileNameW answers with this.
HANDSET_API std::u16string ModuleHandsetPath(std::u16string_view handsetName);

// Records an in-ROM entry "\Windows\<name>" backed by a host file (a
// registered outside program). Kept with the device; idempotent.
HANDSET_API bool AddRomEntry(std::u16string_view name, const std::string &hostFile);

} // namespace handset::device
