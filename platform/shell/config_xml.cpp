// DMProcessConfigXML: provisioning documents that set registry values.
#include <cstring>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/registry.h"
#include "handset/shell.h"
#include "handset/text.h"
#include "provisioning_doc.h"
#include "test_switches.h"

namespace {

// The view carries no terminator, so the copy allocates one unit more and adds the null itself. It
// comes from new[], and DMProcessConfigXML hands it to its caller through *result.
LPWSTR CopyOf(std::u16string_view document)
{
    auto *copy = new WCHAR[document.size() + 1];
    std::memcpy(copy, document.data(), document.size() * sizeof(WCHAR));
    copy[document.size()] = 0;
    return copy;
}

// RegCreateKeyExW opens the key or creates it, so a document may set values under a key that does
// not exist yet.
bool Write(const handset::shell::ProvisioningValue &value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(value.root, value.subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The byte count takes in the terminating null: "ab" is three units, six bytes.
    LONG result = RegSetValueExW(key, value.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.value.c_str()),
                                 static_cast<DWORD>((value.value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

} // namespace

// CFGFLAG_PROCESS with documents that set REG_SZ values (see shell.h).
HRESULT DMProcessConfigXML(LPCWSTR document, DWORD flags, LPWSTR *result)
{
    if (result) *result = nullptr;
    if (!document) return E_INVALIDARG;
    std::u16string_view text(document, wcslen(document));
    // A result forced by a test comes before the flags and the content are looked at, but after
    // the null check.
    if (auto forced = handset::shell::ForcedConfigXmlResult()) {
        if (SUCCEEDED(*forced) && result) *result = CopyOf(text);
        return *forced;
    }
    if (flags != CFGFLAG_PROCESS)
        HANDSET_UNSUPPORTED("DMProcessConfigXML", "flags other than CFGFLAG_PROCESS", ERROR_INVALID_PARAMETER,
                            E_INVALIDARG);

    // The whole document is read before the first write, so a malformed one changes nothing in the
    // registry.
    std::vector<handset::shell::ProvisioningValue> values;
    if (!handset::shell::ReadProvisioningDoc(text, &values)) {
        handset::DebugLog("DMProcessConfigXML: refused a document of %zu characters", text.size());
        return E_INVALIDARG;
    }
    for (const auto &value : values) {
        // The first failed write ends the call. Values written before it stay, and *result stays
        // null.
        if (!Write(value)) {
            handset::DebugLog("DMProcessConfigXML: could not write %s", handset::text::ToUtf8(value.name).c_str());
            return E_FAIL;
        }
    }
    if (result) *result = CopyOf(text);
    return S_OK;
}
