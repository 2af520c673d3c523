// Test hooks of the device: a fresh device root per test, the storage card,
// free space, and injected file faults.
#pragma once

#include <string>

#include "handset/device.h"
#include "handset/types.h"

namespace handset::test {

// Makes a fresh device in a new temporary folder and points the layer at it
// (also HANDSET_ROOT, so that child processes share it). Returns its root.
HANDSET_API std::string MakeTemporaryDevice(const device::DeviceOptions &options = {});
// Points the layer at a device root; empty goes back to HANDSET_ROOT.
HANDSET_API void UseDeviceRoot(const std::string &root);
// Removes a device made by MakeTemporaryDevice (its whole folder).
HANDSET_API void RemoveTemporaryDevice(const std::string &root);

// Card and free space, as the `handset` command sets them.
HANDSET_API bool SetCard(bool inserted);
// A volume with this many free bytes; writes use them up.
HANDSET_API void SetVolumeFree(device::Volume volume, ULONGLONG freeBytes);
// Back to the host's figures.
HANDSET_API void ClearVolumeFree(device::Volume volume);

// Faults apply to files at or below target (a handset path, compared without
// regard to case): "\" is every file, "\Storage Card" the card's files.
// nth counts the matching calls from now, 1 being the next.

// The nth call of `call` fails with error. Calls: "WriteFile", "ReadFile",
// "SetFilePointer", "SetEndOfFile", "FlushFileBuffers", "GetFileSize",
// "GetFileTime", "CloseHandle", "CreateFileW", "CreateFileMappingW",
// "MapViewOfFile".
HANDSET_API void FailCall(const char *call, LPCWSTR target, DWORD error, unsigned nth = 1);
// The nth write fails with error (nothing written).
HANDSET_API void FailWrite(LPCWSTR target, DWORD error, unsigned nth = 1);
// The nth write writes only `bytes` and reports TRUE.
HANDSET_API void ShortWrite(LPCWSTR target, DWORD bytes, unsigned nth = 1);
// The card is pulled once `bytes` more bytes were written to it (0: now);
// the write that reaches the limit writes what fits, then fails with
// ERROR_DEVICE_NOT_CONNECTED.
HANDSET_API void PullCardAfter(ULONGLONG bytes);
// Drops every pending fault.
HANDSET_API void ClearFaults();

// How many file-handle and path calls this program has made (to check that
// something makes no platform call).
HANDSET_API unsigned long long FileCallCount();

// A fresh device for the length of a scope: one per test.
class TemporaryDevice {
public:
    explicit TemporaryDevice(const device::DeviceOptions &options = {}) : root_(MakeTemporaryDevice(options)) {}
    ~TemporaryDevice()
    {
        ClearFaults();
        UseDeviceRoot({});
        RemoveTemporaryDevice(root_);
    }
    TemporaryDevice(const TemporaryDevice &) = delete;
    TemporaryDevice &operator=(const TemporaryDevice &) = delete;
    const std::string &Root() const { return root_; }

private:
    std::string root_;
};

} // namespace handset::test
