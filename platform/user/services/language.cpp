// The device's language: one setting, "language" (a language id such as
// 0409, read as hexadecimal), answers both language calls.
#include <cstdlib>
#include <string>

#include "handset/device.h"
#include "handset/handset.h"

namespace {

constexpr LANGID kEnglishUnitedStates = 0x0409;

LANGID DeviceLanguage()
{
    std::string setting = handset::device::ReadSetting("language", "");
    if (setting.empty()) return kEnglishUnitedStates;
    char *end = nullptr;
    unsigned long value = std::strtoul(setting.c_str(), &end, 16);
    if (!end || *end != 0 || value == 0 || value > 0xFFFF) {
        handset::DebugLog("language: \"%s\" is no language id; using 0409", setting.c_str());
        return kEnglishUnitedStates;
    }
    return static_cast<LANGID>(value);
}

} // namespace

LANGID GetSystemDefaultLangID() { return DeviceLanguage(); }

LANGID GetUserDefaultLangID() { return DeviceLanguage(); }
