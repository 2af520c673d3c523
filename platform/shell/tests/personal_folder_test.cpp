// SHGetSpecialFolderPath: the personal folder, made on request.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

// Asks for the personal folder by its id and compares the answer, the path buffer and the real
// directory on the host. The table covers the folder present and missing, with and without the
// create flag. Separate tests cover several threads asking at once, a folder id that is not
// supported, and a device root that does not exist.
struct FolderCase {
    const char *name;
    bool presentBefore;
    BOOL create;
    BOOL result;
    bool presentAfter;
};

class SpecialFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SpecialFolder, GivesMyDocumentsAndMakesItOnlyWhenAsked)
{
    const FolderCase &c = GetParam();
    handset::test::TemporaryDevice device;
    std::filesystem::path host = std::filesystem::path(device.Root()) / "My Documents";
    // A new device already has the folder, so the "missing" cases have to delete it on the host.
    if (!c.presentBefore) std::filesystem::remove_all(host);

    // The filler shows that the buffer is written on failure too: a missing folder leaves an empty
    // path, not this text.
    WCHAR path[MAX_PATH] = u"untouched";
    EXPECT_EQ(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, c.create), c.result);
    EXPECT_EQ(std::u16string(path), c.result ? u"\\My Documents" : u"");
    EXPECT_EQ(std::filesystem::is_directory(host), c.presentAfter);
}

// Only "missing" fails, as the folder is absent and creation was not requested; "missingCreate"
// starts the same way and must end with the directory made.
INSTANTIATE_TEST_SUITE_P(Cases, SpecialFolder,
                         ::testing::Values(FolderCase{"present", true, FALSE, TRUE, true},
                                           FolderCase{"presentCreate", true, TRUE, TRUE, true},
                                           FolderCase{"missing", false, FALSE, FALSE, false},
                                           FolderCase{"missingCreate", false, TRUE, TRUE, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Programs starting together all ask for the folder to be made; whoever
// loses the race to make it still gets it.
TEST(SpecialFolderMaking, CallersAtOnceAllGetTheFolder)
{
    handset::test::TemporaryDevice device;
    std::filesystem::remove_all(std::filesystem::path(device.Root()) / "My Documents");
    constexpr int kCallers = 8;
    // Counts exactly the threads started below. Each waits until all eight have arrived, so their
    // calls overlap as far as possible; with fewer threads than the count, none would go on.
    std::latch start(kCallers);
    // BOOL is an int, so each thread writes an element of its own; a vector of bool packs its
    // elements into shared bits, and those writes would race.
    std::vector<BOOL> results(kCallers, FALSE);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&, i] {
            WCHAR path[MAX_PATH];
            start.arrive_and_wait();
            results[static_cast<std::size_t>(i)] = SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE);
        });
    // The results are read only after every thread has ended.
    for (std::thread &t : callers) t.join();
    for (int i = 0; i < kCallers; ++i) EXPECT_TRUE(results[static_cast<std::size_t>(i)]) << "caller " << i;
}

TEST(SpecialFolderRefusals, OtherFoldersFailLoudly)
{
    handset::test::TemporaryDevice device;
    handset::test::SetUnsupportedAborts(false);
    WCHAR path[MAX_PATH] = u"untouched";
    // Set to zero so that the error checked below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x0026 /* program files */, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // An unsupported id leaves the buffer alone, unlike a missing personal folder, which empties
    // it.
    EXPECT_EQ(std::u16string(path), u"untouched");
    handset::test::SetUnsupportedAborts(true);
}

TEST(SpecialFolderRefusals, NoDeviceGivesNoFolder)
{
    // Even with creation requested the call must fail, so it may not build the missing root. The
    // last line of the test drops this override again.
    handset::test::UseDeviceRoot("/nonexistent/shell-test-device");
    WCHAR path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
    handset::test::UseDeviceRoot({});
}

} // namespace
