// Compiled into every library: tells the layer the library exists as soon as
// it is loaded, and hands it the library's DllMain, which the layer calls once
// the library's static objects exist.
#include "platform/module/startup/module_descriptor.h"

// Weak and hidden: a library without DllMain has none, and a library never
// picks up another module's.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) __attribute__((weak, visibility("hidden")));

namespace {

struct LibraryRegistration {
    LibraryRegistration() { handset::module::RegisterModule(&handset_module_descriptor, &DllMain, &ArrangeDetach); }
    ~LibraryRegistration() { handset::module::UnregisterModule(&handset_module_descriptor); }
    LibraryRegistration(const LibraryRegistration &) = delete;
    LibraryRegistration &operator=(const LibraryRegistration &) = delete;

    // Made at the attach, so destroyed before every static object that existed
    // then: the detach sees the library whole, at unload and at exit alike.
    struct DetachAtUnload {
        ~DetachAtUnload() { handset::module::DetachModule(&handset_module_descriptor); }
    };
    static void ArrangeDetach() { static DetachAtUnload detach; }
};

// Before the library's other static objects, so their constructors can load
// the library's resources.
LibraryRegistration registration __attribute__((init_priority(101)));

} // namespace
