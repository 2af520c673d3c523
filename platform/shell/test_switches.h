// The shell's test switches (handset/test/shell.h sets them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::shell {

std::optional<HRESULT> ForcedConfigXmlResult();
std::vector<std::u16string> ExtraFlashCards();
bool GameApiOpenFails();
void RecordGameApiCall(const char *call);

} // namespace handset::shell
