// Compiled into every executable (programs and tests): registers the
// executable, then attaches the libraries it links, whose static objects all
// exist by now and whose exports the executable's static objects may call.
#include "platform/module/startup/module_descriptor.h"

namespace {

struct ProgramRegistration {
    ProgramRegistration()
    {
        handset::module::RegisterModule(&handset_module_descriptor, nullptr, nullptr);
        handset::module::AttachLinkedLibraries();
    }
    ~ProgramRegistration() { handset::module::UnregisterModule(&handset_module_descriptor); }
    ProgramRegistration(const ProgramRegistration &) = delete;
    ProgramRegistration &operator=(const ProgramRegistration &) = delete;
};

ProgramRegistration registration __attribute__((init_priority(101)));

} // namespace
