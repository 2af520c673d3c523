// name DIALOG [memory options] x, y, cx, cy
//     [STYLE style] [EXSTYLE style] [CAPTION "title"] [FONT points, "face"]
// BEGIN
//     LTEXT | CTEXT | RTEXT "text", id, x, y, cx, cy [, style [, exstyle]]
//     EDITTEXT id, x, y, cx, cy [, style [, exstyle]]
//     LISTBOX id, x, y, cx, cy [, style [, exstyle]]
//     AUTOCHECKBOX "text", id, x, y, cx, cy [, style [, exstyle]]
//     CONTROL "text", id, class, style, x, y, cx, cy [, exstyle]
// END
// emitted as the handset's dialog template (RT_DIALOG): DLGTEMPLATE, no menu,
// the standard class, the title, with FONT (DS_SETFONT) its size and face;
// then each control's DLGITEMTEMPLATE on a 4-byte boundary, its class as an
// atom or a name, its text and no creation data. A control's style adds to
// its statement's defaults and WS_CHILD | WS_VISIBLE; NOT takes bits away.
#pragma once

#include "resource_set.h"
#include "statement_reader.h"

namespace rc {

constexpr std::uint16_t kTypeDialog = 5;

Resource ReadDialog(StatementReader &reader, const ResourceId &name, const Token &keyword);

} // namespace rc
