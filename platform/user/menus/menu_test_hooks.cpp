// The menus' test hooks (handset/test/menus.h).
#include "handset/test/menus.h"

#include "menu_table.h"

namespace handset::test {

HMENU MenuFromTemplate(const void *bytes, std::size_t size)
{
    return handset::ui::MenuFromTemplateBytes(static_cast<const BYTE *>(bytes), size);
}

} // namespace handset::test
