// The device's registrations for change notifications, shared by its
// programs: a small text table in ".handset" (in the process alone when there
// is no device), changed under a lock between programs, read again only when
// another program replaced it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::shell {

struct Registration {
    std::uint32_t window = 0;
    std::int32_t processId = 0; // of the program that registered (the window's)
    DWORD eventMask = 0;
    bool recursive = false;
    std::u16string watchDir;    // "\..." without a trailing "\" (but "\" itself); empty: every folder
};

// Every registration of the device.
std::vector<Registration> AllRegistrations();
// Adds one, replacing an earlier one of the same window.
void PutRegistration(const Registration &registration);
// False when the window had none.
bool RemoveRegistration(std::uint32_t window);
// Drops the registrations of windows that are gone.
void RemoveRegistrations(const std::vector<std::uint32_t> &windows);

// Whether an item (a handset path) lies in what the registration watches.
bool Watches(const Registration &registration, std::u16string_view item);

} // namespace handset::shell
