// The demonstration program: what a module with classes does, end to end.
// It loads a text by id, calls into its library, which raises an error, catches
// the error in its own TRY and shows it with the error box; the box, recorded
// by the test hook until the window system draws it, is printed.
//
//   demo               the demonstration
//   demo --unhandled   the library raises with no handler anywhere: the
//                      program ends through the library's unhandled-error path
#include <cstdio>
#include <string>

#include "foundation/error_ids.h"
#include "foundation/module_object.h"
#include "foundation/show_error.h"
#include "foundation/try_chain.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "handset/test/msgbox.h"
#include "handset/text.h"
#include "handset/user.h"
#include "platform/classlib/wide_string.h"
#include "tools/demo/demo_ids.h"
#include "tools/demo/demo_library.h"

namespace {

std::string Utf8(const std::u16string &text) { return handset::text::ToUtf8(std::u16string_view(text)); }

void PrintBox(const handset::test::MessageBoxRecord &box)
{
    std::printf("Message box \"%s\" (type 0x%02X), answered %d:\n", Utf8(box.caption).c_str(), box.type,
                box.answer);
    size_t start = 0;
    while (start <= box.text.size()) {
        size_t end = box.text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = box.text.size();
        std::printf("    %s\n", Utf8(box.text.substr(start, end - start)).c_str());
        start = end + 1;
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    ModuleInit(instance, instance, IDS_DEMO_CAPTION);
    const bool unhandled = commandLine && wcscmp(commandLine, u"--unhandled") == 0;

    HMODULE library = LoadLibraryW(u"Demolib.dll");
    auto openPicture = library ? reinterpret_cast<DemoOpenPictureProc>(reinterpret_cast<void (*)()>(GetProcAddressW(library, u"DemoOpenPicture")))
                               : nullptr;
    if (!openPicture) {
        std::fprintf(stderr, "demo: Demolib.dll did not load (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    if (unhandled)
        openPicture(u"holiday.jpg");

    CWideString greeting(MAKEINTRESOURCEW(IDS_DEMO_GREETING));
    std::printf("Text %d, loaded by its id: %s\n", IDS_DEMO_GREETING, handset::text::ToUtf8(greeting.GetString()).c_str());

    handset::test::MessageBoxHook boxes;
    YX_TRY {
        std::printf("Asking Demolib.dll for holiday.jpg ...\n");
        openPicture(u"holiday.jpg");
        std::printf("... it was found (not expected)\n");
    } YX_CATCH(e) {
        std::printf("... Demolib.dll raised error %lu; the program's handler shows it.\n",
                    static_cast<unsigned long>(e->GetMessageId()));
        ShowErrorMessage(nullptr, IDS_DEMO_OPEN_FAILED, 0, 0, 0, 0, 0, e, u"holiday.jpg");
    } YX_END_TRY
    for (const auto &box : boxes.Boxes())
        PrintBox(box);

    FreeLibrary(library);
    return boxes.Boxes().size() == 1 ? 0 : 1;
}
