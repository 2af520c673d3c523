// Loading libraries by handset name: the name table, attach and detach,
// references, exports, the test hook's names, and libraries the program links.
#include <gtest/gtest.h>

#include "handset/handset.h"
#include "handset/test/modules.h"
#include "platform/module/tests/fixtures/fake_library.h"

namespace {

using handset::test::AttachHookCall;

// What the linked library reported when this executable's static objects
// were made: its attach runs before them.
const AttachView linkedAtStaticInit = Linked_AttachView();

template <class F>
F Export(HMODULE module, const char16_t *name)
{
    // Nothing checks the type, so F must be the export's exact signature.
    return reinterpret_cast<F>(GetProcAddressW(module, name));
}

std::vector<AttachHookCall> CallsOf(const std::u16string &name)
{
    std::vector<AttachHookCall> out;
    for (const auto &call : handset::test::AttachHookCalls()) {
        // An exact comparison, unlike the loader's: tests must spell the name as the log holds it.
        if (call.handsetName == name)
            out.push_back(call);
    }
    return out;
}

class LibraryTest : public ::testing::Test {
protected:
    // The log belongs to the whole process, so without this a test would count the calls of
    // earlier tests, and the attaches made before main.
    void SetUp() override { handset::test::ClearAttachHookCalls(); }
};

TEST_F(LibraryTest, MapsHandsetNamesInAnyCaseAndFolder)
{
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    // Covers another case, a folder, a missing extension, and a folder with a blank in its name.
    const char16_t *const sameLibrary[] = {u"MODALPHA.DLL", u"\\Windows\\modalpha.dll", u"modalpha",
                                           u"\\Storage Card\\x\\ModAlpha.Dll"};
    for (const char16_t *name : sameLibrary) {
        EXPECT_EQ(LoadLibraryW(name), alpha) << handset::text::ToUtf8(name);
        EXPECT_EQ(GetModuleHandleW(name), alpha) << handset::text::ToUtf8(name);
    }
    // One load above and four in the loop; GetModuleHandleW adds no reference, or this would be 9.
    EXPECT_EQ(handset::test::LibraryReferences(alpha), 5);
    // One free for each load, so the library is gone for the tests that follow.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(FreeLibrary(alpha));
    EXPECT_EQ(GetModuleHandleW(u"ModAlpha.dll"), nullptr);
}

TEST_F(LibraryTest, UnknownNamesFailWithModuleNotFound)
{
    // LibraryFileName cuts both libc paths down to libc.so.6, so they fail as unknown names and
    // the folders in them play no part.
    const char16_t *const unknown[] = {u"Nowhere.dll", u"..\\..\\libc.so.6", u"/usr/lib/libc.so.6",
                                       u"ModOptional.dll", u"ModProgram.exe", u"ModuleTest.exe", u"handset.dll"};
    for (const char16_t *name : unknown) {
        // Cleared each time, so the error of the previous name can't satisfy the check.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(name), nullptr) << handset::text::ToUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << handset::text::ToUtf8(name);
    }
    EXPECT_EQ(GetModuleHandleW(u"Nowhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LibraryTest, AttachesBeforeTheFirstExportRuns)
{
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    auto attachView = Export<AttachView (*)()>(alpha, u"Alpha_AttachView");
    ASSERT_NE(attachView, nullptr);
    AttachView view = attachView();
    EXPECT_TRUE(view.attached);
    EXPECT_TRUE(view.staticsExisted);
    EXPECT_EQ(view.instance, alpha);
    EXPECT_FALSE(view.reservedSet); // LoadLibraryW passes NULL
    auto calls = CallsOf(u"ModAlpha.dll");
    // Stops the test here if the count is wrong, since the next line indexes the list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
    EXPECT_TRUE(FreeLibrary(alpha));
}

TEST_F(LibraryTest, TheLastFreeLibraryDetaches)
{
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(LoadLibraryW(u"ModAlpha.dll"), alpha);
    EXPECT_EQ(handset::test::LibraryReferences(alpha), 2);
    EXPECT_TRUE(FreeLibrary(alpha));
    EXPECT_EQ(handset::test::LibraryReferences(alpha), 1);
    // The second load and the first free only moved the count from 1 to 2 and back, without a
    // DllMain call.
    EXPECT_EQ(CallsOf(u"ModAlpha.dll").size(), 1u); // still only the attach
    EXPECT_TRUE(FreeLibrary(alpha));
    auto calls = CallsOf(u"ModAlpha.dll");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].reason, static_cast<DWORD>(DLL_PROCESS_DETACH));
    EXPECT_FALSE(calls[1].linked); // FreeLibrary passes NULL
    EXPECT_EQ(GetModuleHandleW(u"ModAlpha.dll"), nullptr);
    // The handle is stale after the last free and must be refused, not counted below zero.
    EXPECT_FALSE(FreeLibrary(alpha));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Loaded again, it attaches again.
    alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    // The log was not cleared in between: attach, detach, attach.
    EXPECT_EQ(CallsOf(u"ModAlpha.dll").size(), 3u);
    EXPECT_TRUE(FreeLibrary(alpha));
}

TEST_F(LibraryTest, DependenciesAttachFirstAndStayWhileNeeded)
{
    HMODULE beta = LoadLibraryW(u"ModBeta.dll");
    ASSERT_NE(beta, nullptr);
    auto sawAlpha = Export<BOOL (*)()>(beta, u"Beta_SawAlphaAttached");
    ASSERT_NE(sawAlpha, nullptr);
    EXPECT_TRUE(sawAlpha());
    auto calls = handset::test::AttachHookCalls();
    // At least two, as only the order of the first two calls matters here.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].handsetName, u"ModAlpha.dll");
    EXPECT_EQ(calls[1].handsetName, u"ModBeta.dll");

    // Alpha, taken and freed on its own, stays attached while beta needs it.
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(FreeLibrary(alpha));
    EXPECT_EQ(GetModuleHandleW(u"ModAlpha.dll"), alpha);
    // The extra load and free of alpha caused neither a second attach nor an early detach.
    EXPECT_EQ(CallsOf(u"ModAlpha.dll").size(), 1u);

    EXPECT_TRUE(FreeLibrary(beta));
    EXPECT_EQ(GetModuleHandleW(u"ModBeta.dll"), nullptr);
    // Nobody frees alpha by name at this point; it goes because beta, the last to need it, was
    // unloaded.
    EXPECT_EQ(GetModuleHandleW(u"ModAlpha.dll"), nullptr);
    auto alphaCalls = CallsOf(u"ModAlpha.dll");
    ASSERT_EQ(alphaCalls.size(), 2u);
    EXPECT_EQ(alphaCalls[1].reason, static_cast<DWORD>(DLL_PROCESS_DETACH));
}

TEST_F(LibraryTest, AnAttachThatRefusesFailsTheLoad)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"ModRefuse.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    auto calls = CallsOf(u"ModRefuse.dll");
    // A refused attach is followed by a detach call, so DllMain can undo what it had begun before
    // it returned FALSE.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
    EXPECT_FALSE(calls[0].result);
    EXPECT_EQ(calls[1].reason, static_cast<DWORD>(DLL_PROCESS_DETACH));
    // The failed load must leave no record behind, or a later lookup would hand out a dead module.
    EXPECT_EQ(GetModuleHandleW(u"ModRefuse.dll"), nullptr);
}

TEST_F(LibraryTest, GetProcAddressFindsOnlyTheModulesOwnExports)
{
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    EXPECT_NE(GetProcAddressW(alpha, u"Alpha_AttachView"), nullptr);
    // Missing, hidden, or a dependency's (the platform's) symbol.
    const char16_t *const missing[] = {u"Alpha_Nothing", u"alpha_attachview", u"DllMain", u"GetLastError",
                                       u"handset_module_descriptor", u""};
    for (const char16_t *name : missing) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddressW(alpha, name), nullptr) << handset::text::ToUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << handset::text::ToUtf8(name);
    }
    // The executable exports nothing.
    EXPECT_EQ(GetProcAddressW(GetModuleHandleW(nullptr), u"main"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(alpha));
    // Once the module is gone the handle is at fault, not the name, hence a different error from
    // the one in the loop.
    EXPECT_EQ(GetProcAddressW(alpha, u"Alpha_AttachView"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(LibraryTest, OrdinalsFailLoudly)
{
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    // Switched off only around this one call, since an unsupported request would otherwise abort
    // the test program. EXPECT does not leave the test, so the switch is set back even when the
    // check fails.
    handset::test::SetUnsupportedAborts(false);
    EXPECT_EQ(GetProcAddressW(alpha, MAKEINTRESOURCEW(1)), nullptr);
    handset::test::SetUnsupportedAborts(true);
    // Read after the switch is set back, so SetUnsupportedAborts must leave the last error alone.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(FreeLibrary(alpha));
}

TEST_F(LibraryTest, TheTestHookAddsAnOptionalLibrary)
{
    // Shows the name is unknown beforehand, so the later success can only come from the hook.
    EXPECT_EQ(LoadLibraryW(u"MmsLimit.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The path is relative, so it is completed with the module folder.
    handset::test::AddLibraryName(u"MmsLimit.dll", "libmodoptional.so");
    HMODULE optional = LoadLibraryW(u"\\Windows\\MMSLIMIT.DLL");
    ASSERT_NE(optional, nullptr);
    auto answer = Export<int (*)()>(optional, u"Optional_Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // The log is asked for the library's own name, not for the one the hook added.
    EXPECT_TRUE(CallsOf(u"ModOptional.dll").empty()); // it has no DllMain
    EXPECT_TRUE(FreeLibrary(optional));
    // Removed in another spelling than it was added in, as hook names compare in any case. The
    // name would otherwise stay for later tests.
    handset::test::RemoveLibraryName(u"mmslimit.dll");
    EXPECT_EQ(LoadLibraryW(u"MmsLimit.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LibraryTest, ALinkedLibraryAttachedBeforeTheProgramsStaticObjects)
{
    EXPECT_TRUE(linkedAtStaticInit.attached);
    EXPECT_TRUE(linkedAtStaticInit.staticsExisted);
    EXPECT_TRUE(linkedAtStaticInit.reservedSet); // linked: reserved is non-NULL
    HMODULE linked = GetModuleHandleW(u"ModLinked.dll");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linkedAtStaticInit.instance, linked);
    // LoadLibraryW counts a reference; freeing it never unloads the library.
    EXPECT_EQ(LoadLibraryW(u"ModLinked.dll"), linked);
    EXPECT_TRUE(FreeLibrary(linked));
    // One free more than there were loads: it still succeeds, and the library stays.
    EXPECT_TRUE(FreeLibrary(linked));
    EXPECT_EQ(GetModuleHandleW(u"ModLinked.dll"), linked);
    // SetUp cleared the attach made at start-up, so an empty list means that the load and the
    // frees called DllMain no further.
    EXPECT_TRUE(CallsOf(u"ModLinked.dll").empty());
    // Its exported class works across the module boundary.
    CLinkedValue value(7);
    EXPECT_EQ(value.Get(), 7);
}

TEST_F(LibraryTest, ModuleFileNamesAreInTheWindowsFolder)
{
    struct Row {
        HMODULE module;
        DWORD size;
        std::u16string expected;
        DWORD result;
        DWORD error; // 0: last error untouched
    };
    HMODULE linked = GetModuleHandleW(u"ModLinked.dll");
    // The linked library's path has 22 characters. A size of 23 just holds it with its terminator;
    // 22 keeps 21 characters and returns the size, 22, with an error. A size of 5 keeps "\Win",
    // and 1 leaves only the terminator.
    const Row rows[] = {
        {nullptr, MAX_PATH, u"\\Windows\\ModuleTest.exe", 23, 0},
        {GetModuleHandleW(nullptr), MAX_PATH, u"\\Windows\\ModuleTest.exe", 23, 0},
        {linked, MAX_PATH, u"\\Windows\\ModLinked.dll", 22, 0},
        {linked, 23, u"\\Windows\\ModLinked.dll", 22, 0},
        {linked, 22, u"\\Windows\\ModLinked.dl", 22, ERROR_INSUFFICIENT_BUFFER},
        {linked, 5, u"\\Win", 5, ERROR_INSUFFICIENT_BUFFER},
        {linked, 1, u"", 1, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto &row : rows) {
        WCHAR buffer[MAX_PATH];
        // Filled with a visible character, so a missing terminator shows in the comparison instead
        // of being hidden by a zero that was already there.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        // Rows with error 0 check that success leaves the last error alone, which needs a known
        // value first.
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(row.module, buffer, row.size), row.result) << row.size;
        EXPECT_EQ(std::u16string(buffer), row.expected) << row.size;
        EXPECT_EQ(GetLastError(), row.error) << row.size;
    }
    SetLastError(0);
    WCHAR buffer[8];
    // The address of a local array stands for a handle that belongs to no module. The call returns
    // 0 and reports ERROR_MOD_NOT_FOUND, where FreeLibrary and GetProcAddressW report
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(const_cast<void *>(static_cast<const void *>(&rows))), buffer, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
