// Test hooks of the shell services: injected change events, the device's
// registrations, the provisioning call's answer, extra storage cards and the
// Game API's record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::test {

// ---- Change notifications ----
// Delivers an event to every matching registration of the device, as a file
// call would (items are handset paths; item2 may be NULL).
HANDSET_API void InjectFileChange(LONG eventId, LPCWSTR item1, LPCWSTR item2 = nullptr);

struct ChangeRegistration {
    HWND window;
    DWORD eventMask;
    std::u16string watchDir; // empty: every folder
    bool recursive;
};
// The device's registrations whose windows still exist.
HANDSET_API std::vector<ChangeRegistration> ChangeRegistrations();
// Notification records of this program not yet freed (posted, or taken from
// the queue and not given to SHChangeNotifyFree).
HANDSET_API std::size_t LiveChangeNotifications();

// ---- Provisioning ----
// DMProcessConfigXML answers result without reading the document or writing
// anything (a failure gives no result text, S_OK a copy as usual).
HANDSET_API void ForceConfigXmlResult(HRESULT result);
HANDSET_API void ClearConfigXmlResult();

// ---- Storage cards ----
// Folder names the card enumeration reports before the device's own cards
// (a device that reports its main store as a card). Empty: none.
HANDSET_API void SetExtraFlashCards(const std::vector<std::u16string> &names);

// ---- Game API ----
// The Game API calls of this program in order ("GXOpenDisplay", ...).
HANDSET_API std::vector<std::string> GameApiCalls();
HANDSET_API void ClearGameApiCalls();
// GXOpenDisplay returns 0 while set.
HANDSET_API void FailGameApiOpen(bool fail);

} // namespace handset::test
