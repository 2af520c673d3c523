/*
 * Looks the function up at run time, so the program still starts where the library is absent.
 */
#include "camera/app/messaging_limit.h"

#include "handset/handset.h"

namespace {

using LimitFunction = DWORD (*)();

} // namespace

BOOL ReadMessagingLimitKb(DWORD *limitKb)
{
    HMODULE library = LoadLibraryW(u"getMMSVideoSizeLimit.dll");
    if (library == nullptr) return FALSE;
    auto limit = reinterpret_cast<LimitFunction>(GetProcAddressW(library, u"mmsGetMOVideoSizeLimit"));
    BOOL found = limit != nullptr;
    // Rounds down: 300000 bytes give 292.
    if (found) *limitKb = limit() >> 10;
    FreeLibrary(library);
    return found;
}
