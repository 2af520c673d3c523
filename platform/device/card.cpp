// The storage card: "\Storage Card" while it is in; pulled, its content
// waits in ".handset/card". Its presence is the "card" setting, so a change
// made by one program is seen by every program at its next file call;
// "card.pulls" (kept by the layer) counts the pulls, so handles opened before
// a pull stay dead after the card comes back.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/device.h"
#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"
#include "shell_notify.h"

namespace handset::device {

namespace {

struct Callback {
    int id;
    CardChangeCallback function;
    void *context;
};

std::mutex g_mutex;
std::vector<Callback> g_callbacks;
int g_nextId = 1;
std::string g_seenRoot;
std::optional<CardState> g_seen;

CardState StateFrom(const SettingsMap &map)
{
    CardState state;
    auto card = map.find("card");
    state.inserted = card == map.end() || card->second != "out";
    auto pulls = map.find("card.pulls");
    if (pulls != map.end()) state.pulls = std::strtoull(pulls->second.c_str(), nullptr, 10);
    return state;
}

// Runs the callbacks when this program sees the card change.
void Notice(const std::string &root, const CardState &state)
{
    std::vector<Callback> toCall;
    {
        std::lock_guard lock(g_mutex);
        bool changed = g_seen && g_seenRoot == root && g_seen->inserted != state.inserted;
        if (g_seenRoot != root || !g_seen || !(*g_seen == state)) {
            g_seenRoot = root;
            g_seen = state;
        }
        if (changed) toCall = g_callbacks;
    }
    for (const Callback &callback : toCall) callback.function(state.inserted, callback.context);
}

} // namespace

CardState CurrentCard(const std::string &root)
{
    CardState state = StateFrom(*ReadSettings(root));
    Notice(root, state);
    return state;
}

bool SetCardOn(const std::string &root, bool inserted)
{
    DWORD error = ERROR_SUCCESS;
    bool ok = UpdateSettings(root, [&](SettingsMap &map) {
        CardState state = StateFrom(map);
        if (state.inserted == inserted) return false;
        std::string present = root + "/" + kCardFolder;
        std::string pulled = StatePath(root, kPulledCardFolder);
        const std::string &from = inserted ? pulled : present;
        const std::string &to = inserted ? present : pulled;
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0) {
            // Nothing to move (a card never written, or removed outside the layer).
            if (!MakeHostFolders(to)) {
                error = ERROR_ACCESS_DENIED;
                return false;
            }
        } else if (::rename(from.c_str(), to.c_str()) != 0) {
            error = ERROR_ACCESS_DENIED;
            return false;
        }
        SyncHostFolder(root);
        SyncHostFolder(StatePath(root, {}));
        map["card"] = inserted ? "in" : "out";
        if (!inserted) map["card.pulls"] = std::to_string(state.pulls + 1);
        return true;
    });
    if (error != ERROR_SUCCESS) {
        ::SetLastError(error);
        return false;
    }
    if (!ok) return false;
    DebugLog("storage card %s", inserted ? "inserted" : "pulled");
    CurrentCard(root);
    shell::NotifyCardChange(inserted);
    return true;
}

bool CardInserted()
{
    std::string root = RootQuiet();
    return !root.empty() && CurrentCard(root).inserted;
}

bool SetCardInserted(bool inserted)
{
    std::string root = Root();
    return !root.empty() && SetCardOn(root, inserted);
}

int AddCardChangeCallback(CardChangeCallback callback, void *context)
{
    std::lock_guard lock(g_mutex);
    int id = g_nextId++;
    g_callbacks.push_back({id, callback, context});
    return id;
}

void RemoveCardChangeCallback(int id)
{
    std::lock_guard lock(g_mutex);
    std::erase_if(g_callbacks, [id](const Callback &callback) { return callback.id == id; });
}

void CheckCard()
{
    std::string root = RootQuiet();
    if (!root.empty()) CurrentCard(root);
}

} // namespace handset::device

namespace handset::test {

bool SetCard(bool inserted) { return device::SetCardInserted(inserted); }

} // namespace handset::test
