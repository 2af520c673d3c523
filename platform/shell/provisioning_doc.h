// The strict reader of provisioning documents: a wap-provisioningdoc of
// characteristic elements, the innermost naming a registry key, holding parm
// name/value pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "handset/types.h"

namespace handset::shell {

struct ProvisioningValue {
    HKEY root;
    std::u16string subKey; // below root, parts joined by "\"
    std::u16string name;
    std::u16string value;  // entities decoded
};

// The values the document sets, in document order; false (and nothing in
// values) for any other shape. Reads nothing past the end of document.
bool ReadProvisioningDoc(std::u16string_view document, std::vector<ProvisioningValue> *values);

} // namespace handset::shell
