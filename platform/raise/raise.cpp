#include "handset/raise.h"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace handset {
namespace {

std::atomic<std::terminate_handler> g_previousHandler{nullptr};
std::atomic<bool> g_installed{false};

// A carrier that no handler took reaches its module's hook, which reports and
// ends the program; anything else goes to the handler this one replaced.
[[noreturn]] void OnTerminate()
{
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const RaiseCarrier &carrier) {
            if (UnhandledErrorHook unhandled = carrier.Unhandled())
                unhandled(carrier.Error());
        } catch (...) {
        }
    }
    if (std::terminate_handler previous = g_previousHandler.load())
        previous();
    std::abort();
}

// Installed as the platform library loads, so every program and test has it
// before its first thread starts.
struct InstallAtLoad {
    InstallAtLoad() { InstallUnhandledErrorPath(); }
} g_installAtLoad;

} // namespace

RaiseCarrier::RaiseCarrier(void *error, UnhandledErrorHook unhandled) noexcept
    : error_(error), unhandled_(unhandled)
{
}

RaiseCarrier::RaiseCarrier(const RaiseCarrier &other) noexcept = default;

RaiseCarrier::~RaiseCarrier() = default;

void Raise(void *error, UnhandledErrorHook unhandled) { throw RaiseCarrier(error, unhandled); }

void InstallUnhandledErrorPath()
{
    if (g_installed.exchange(true))
        return;
    g_previousHandler.store(std::set_terminate(&OnTerminate));
}

} // namespace handset
