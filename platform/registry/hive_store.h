// The program's copy of the device's hive: reloaded whenever the hive file
// changed since this program last read it, and changed only under the
// device's registry lock, so two programs never undo each other's change.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "handset/types.h"
#include "platform/device/host_io.h"
#include "platform/registry/hive.h"

namespace handset::registry {

class HiveStore {
public:
    static HiveStore &Instance();

    // Runs read on the newest hive; its result is the call's.
    LONG Read(const std::function<LONG(Hive &)> &read);
    // Runs change on the newest hive under the lock; when it sets *changed,
    // the hive is written (atomically) before the lock is let go.
    LONG Modify(const std::function<LONG(Hive &, bool *changed)> &change);

private:
    LONG Refresh(const std::string &root);

    std::mutex mutex_;
    std::string root_;
    device::FileIdentity identity_;
    Hive hive_;
    bool broken_ = false;
};

// Where a device keeps its hive and the lock around changes to it.
std::string HivePath(const std::string &root);
std::string HiveLockPath(const std::string &root);

} // namespace handset::registry
