// The objects behind kernel handles, shared by every area of the layer
// (threads, events and mutexes; files, searches and mappings; devices).
// Internal to the layer: modules see only HANDLE.
#pragma once

#include <memory>

#include "handset/types.h"

namespace handset::kernel {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual const char *TypeName() const = 0;
    // Runs when one handle to the object is closed; the object lives on while
    // other handles or owners (a running thread, a mapped view) hold it.
    // FALSE with last error set reports a failed close (a file that could not
    // be flushed).
    virtual BOOL OnHandleClosed() { return TRUE; }
};

// A new handle for the object: pointer-sized, never NULL or
// INVALID_HANDLE_VALUE, not reused soon.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> GetHandleObject(HANDLE handle);

template <class T>
std::shared_ptr<T> GetHandleObjectAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(GetHandleObject(handle));
}

// CloseHandle's core: removes the handle, then runs OnHandleClosed.
BOOL CloseKernelHandle(HANDLE handle);

} // namespace handset::kernel
