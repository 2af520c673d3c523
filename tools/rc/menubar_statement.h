// name SHMENUBAR [memory options]
// BEGIN
//     menuId, buttonCount,
//     image, command, state, style, stringId, 0, popupIndex,   (one row per button)
// END
// emitted as the handset's soft-key bar resource (RT_RCDATA): every value a
// 16-bit word (I_IMAGENONE -2 becomes 0xFFFE, NOMENU is 0xFFFF); the count
// must match the rows.
#pragma once

#include "resource_set.h"
#include "statement_reader.h"

namespace rc {

Resource ReadMenuBar(StatementReader &reader, const ResourceId &name, const Token &keyword);

} // namespace rc
