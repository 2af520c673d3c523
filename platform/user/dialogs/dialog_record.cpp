// The program's dialog records, DWL_MSGRESULT and DWL_USER through the window
// longs, and the records' end with their windows.
#include "dialog_record.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "handset/test/dialogs.h"
#include "platform/user/layer_hooks.h"

namespace handset::ui {

namespace {

// Maps windows to their dialog records under one lock that is not recursive, so functions here
// never call one another while holding it. AddDialog installs the hooks before it stores a record;
// from then on the destroy listener drops a record when its window goes. Lookups hand out shared
// pointers, so a record removed from the map lives on for as long as a caller still holds it.
struct Dialogs {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<DialogRecord>> records;
    std::uint64_t made = 0;
};

Dialogs &TheDialogs()
{
    // Never deleted, so a window call or destroy hook that runs while statics are torn down at
    // exit still finds the map and its lock.
    static auto *dialogs = new Dialogs;
    return *dialogs;
}

// Runs with the window system's lock perhaps held: only the records' lock here.
bool DialogLong(HWND window, int index, bool set, LONG_PTR value, LONG_PTR *result)
{
    // This copy keeps the record alive after the lock is released; the atomic slot needs no lock
    // for the load or exchange.
    std::shared_ptr<DialogRecord> d;
    {
        Dialogs &all = TheDialogs();
        std::lock_guard lock(all.lock);
        auto it = all.records.find(window);
        if (it == all.records.end()) return false;
        d = it->second;
    }
    std::atomic<LONG_PTR> *slot = nullptr;
    if (index == DWL_MSGRESULT) slot = &d->msgResult;
    else if (index == DWL_USER) slot = &d->user;
    else return false;
    *result = set ? slot->exchange(value) : slot->load();
    return true;
}

// AddDialog calls this for each dialog, and call_once keeps the destroy listener from being added
// again each time.
void EnsureHooks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        handset::user::SetExtraLongHandler(DialogLong);
        handset::user::AddDestroyListener([](HWND window) {
            // Destroyed while its modal loop waits (a send served inside the
            // wait): nothing that loop would dispatch ends it, so wake it.
            if (auto d = FindDialog(window); d && d->loopDepth > 0)
                PostMessageW(nullptr, kDialogGone, reinterpret_cast<WPARAM>(window), 0);
            // Has to follow the lookup above, which needs the record for its loopDepth.
            RemoveDialog(window);
        });
    });
}

} // namespace

// Runs when the last shared pointer goes, which can be later than RemoveDialog.
DialogRecord::~DialogRecord()
{
    if (ownsFont && font) DeleteObject(font);
}

void AddDialog(const std::shared_ptr<DialogRecord> &record)
{
    EnsureHooks();
    Dialogs &all = TheDialogs();
    std::lock_guard lock(all.lock);
    // Counts up from 1 under the lock, so no two records share a number and AllDialogs can sort by
    // age, which the unordered map does not keep.
    record->order = ++all.made;
    all.records[record->window] = record;
}

void RemoveDialog(HWND window)
{
    std::shared_ptr<DialogRecord> gone;  // released outside the lock
    Dialogs &all = TheDialogs();
    std::lock_guard lock(all.lock);
    auto it = all.records.find(window);
    if (it == all.records.end()) return;
    // Moved out so that erase destroys only an empty pointer. The guard, declared after gone,
    // unlocks first, and a DeleteObject in the record's destructor runs without the lock.
    gone = std::move(it->second);
    all.records.erase(it);
}

std::shared_ptr<DialogRecord> FindDialog(HWND window)
{
    if (!window) return nullptr;
    Dialogs &all = TheDialogs();
    std::lock_guard lock(all.lock);
    auto it = all.records.find(window);
    return it == all.records.end() ? nullptr : it->second;
}

std::vector<HWND> AllDialogs()
{
    std::vector<std::pair<std::uint64_t, HWND>> found;
    {
        Dialogs &all = TheDialogs();
        std::lock_guard lock(all.lock);
        for (auto &entry : all.records) found.emplace_back(entry.second->order, entry.first);
    }
    std::sort(found.begin(), found.end());
    std::vector<HWND> out;
    for (auto &f : found) out.push_back(f.second);
    return out;
}

std::shared_ptr<DialogRecord> DialogOf(HWND window)
{
    // Climbs only from child windows: GetParent on a popup gives its owner, and a popup owned by a
    // dialog would be taken for a part of it.
    for (HWND w = window; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if (auto d = FindDialog(w)) return d;
    return nullptr;
}

} // namespace handset::ui

std::vector<HWND> handset::test::OpenDialogs() { return handset::ui::AllDialogs(); }
