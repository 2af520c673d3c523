// The controls' classes, registered in the program when they are missing
// (the window system forgets a program's classes when tests reset it).
#include "control_support.h"
#include "controls.h"

namespace handset::ui {

void EnsureControlClasses()
{
    struct Kind {
        const char16_t *name;
        WNDPROC procedure;
    };
    static const Kind kinds[] = {
        {WC_STATICW, StaticProc},       {WC_EDITW, EditProc},         {WC_BUTTONW, ButtonProc},
        {WC_LISTBOXW, ListBoxProc},     {UPDOWN_CLASSW, UpDownProc},  {WC_LISTVIEWW, ListViewProc},
        {WC_TREEVIEWW, TreeViewProc},
    };
    for (const Kind &kind : kinds) {
        WNDCLASSW c{};
        c.style = CS_HREDRAW | CS_VREDRAW;
        c.lpfnWndProc = kind.procedure;
        c.lpszClassName = kind.name;
        DWORD error = GetLastError();
        if (!RegisterClassW(&c)) SetLastError(error);  // already there
    }
}

bool ControlKeepsUpDown(HWND control)
{
    return ListBoxKeepsUpDown(control) || IsListView(control) || IsTreeView(control);
}

} // namespace handset::ui
