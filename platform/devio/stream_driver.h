// What the device table knows of a stream driver: an open handle that serves
// control requests. Drivers live in their own areas (platform/camera/).
#pragma once

#include <memory>

#include "handset/types.h"
#include "kernel_object.h"

namespace handset::devio {

class StreamDriverHandle : public kernel::KernelObject {
public:
    const char *TypeName() const override { return "device"; }
    // One DeviceIoControl request. *written gets the bytes written into out;
    // FALSE with last error set on failure.
    virtual BOOL IoControl(DWORD code, const void *in, DWORD inSize, void *out, DWORD outSize,
                           DWORD *written) = 0;
};

// Opens the driver's device for one handle: the handle object, or null with
// last error set (ERROR_FILE_NOT_FOUND for an absent device).
using StreamDriverOpen = std::shared_ptr<StreamDriverHandle> (*)();

} // namespace handset::devio
