// handset windows: the device's window tree, top first.
#include <cstdio>
#include <map>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

int Windows(const Arguments &arguments)
{
    if (!arguments.empty()) return Usage("windows");
    if (!HaveDevice()) return 1;
    // Nesting depth by window handle, filled as the list is walked. It relies on a parent being
    // listed before its children, as a parent not yet seen would count as depth 0.
    std::map<HWND, int> depth;
    for (const auto &w : handset::test::WindowTree()) {
        int d = w.parent ? depth[w.parent] + 1 : 0;
        depth[w.handle] = d;
        // The width d * 2 applied to an empty string prints the indent: none for a top window,
        // four blanks for a grandchild at depth 2.
        std::printf("%*s%08lx %s \"%s\" (%ld,%ld)-(%ld,%ld)%s%s%s pid %u", d * 2, "",
                    static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w.handle)),
                    handset::text::ToUtf8(w.className).c_str(), handset::text::ToUtf8(w.text).c_str(),
                    static_cast<long>(w.rect.left), static_cast<long>(w.rect.top), static_cast<long>(w.rect.right),
                    static_cast<long>(w.rect.bottom), w.visible ? "" : " hidden", w.enabled ? "" : " disabled",
                    w.foreground ? " foreground" : "", w.processId);
        // An owner is printed but does not indent the window, since the depth follows parents
        // alone.
        if (w.owner) std::printf(" owner %08lx", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w.owner)));
        std::printf("\n");
    }
    return 0;
}

Registration g_windows({"windows", "", "list the device's windows, top first", &Windows});

} // namespace

} // namespace handset_tool
