// name MENU [memory options]
// BEGIN
//     MENUITEM "text", id [[,] GRAYED | CHECKED | INACTIVE ...]
//     MENUITEM SEPARATOR
//     POPUP "text" [[,] GRAYED | CHECKED | INACTIVE ...] BEGIN ... END
// END
// emitted as the handset's menu template (RT_MENU): a header of two zero
// words, then the items in order, a pop-up's items right after it, MF_END on
// the last item of each level. A separator is flags 0, id 0 and empty text.
#pragma once

#include "resource_set.h"
#include "statement_reader.h"

namespace rc {

constexpr std::uint16_t kTypeMenu = 4;

Resource ReadMenu(StatementReader &reader, const ResourceId &name, const Token &keyword);

} // namespace rc
