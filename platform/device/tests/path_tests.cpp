// Handset paths and the resolver: letter case, length, refused names, what
// stays out of reach, and the way back from host paths.
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;
namespace device = handset::device;

// GoogleTest builds a new fixture object for each test, so each one starts with its own temporary
// device and sees no files left by another. Host() takes a path below the root with forward
// slashes and no leading one.
class Paths : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
    std::string Host(const std::string &inside) const { return device_.Root() + "/" + inside; }
};

TEST_F(Paths, CaseInsensitiveAndCasePreserving)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Photos", nullptr));
    // The folder is spelled differently here than when it was made. The host path checked next
    // shows that the existing folder is reused in its first spelling, while the new file keeps the
    // case given here.
    ASSERT_TRUE(PutFile(u"\\my documents\\PHOTOS\\Äpfel.JPG", "apples"));
    EXPECT_EQ(GetHostFile(Host("My Documents/Photos/Äpfel.JPG")), "apples");
    EXPECT_EQ(GetFile(u"\\MY DOCUMENTS\\photos\\äpfel.jpg"), "apples");
    device::ResolvedPath resolved;
    ASSERT_EQ(device::ResolvePath(u"\\my documents\\photos\\äPFEL.jpg", &resolved), ERROR_SUCCESS);
    // Each part comes back in its stored spelling, not in the spelling of the request. The match
    // covers letters outside ASCII too: "ä" finds "Ä".
    EXPECT_EQ(resolved.handset, u"\\My Documents\\Photos\\Äpfel.JPG");
    EXPECT_EQ(resolved.host, Host("My Documents/Photos/Äpfel.JPG"));
    EXPECT_TRUE(resolved.exists);
    // A name that differs only in case is the same file: no second one is made.
    HANDLE again = CreateFileW(u"\\My Documents\\Photos\\ÄPFEL.jpg", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(Paths, ExactSpellingWinsThenTheFirstInByteOrder)
{
    // Two host entries differing only in case, made outside the layer.
    PutHostFile(Host("My Documents/ab.txt"), "lower");
    PutHostFile(Host("My Documents/AB.txt"), "upper");
    EXPECT_EQ(GetFile(u"\\My Documents\\ab.txt"), "lower");
    EXPECT_EQ(GetFile(u"\\My Documents\\AB.txt"), "upper");
    // Neither entry matches this spelling exactly, so byte order decides: "A" is 0x41 and "a" is
    // 0x61.
    EXPECT_EQ(GetFile(u"\\My Documents\\Ab.TXT"), "upper"); // "AB.txt" < "ab.txt"
}

TEST_F(Paths, MalformedPathsAreRefused)
{
    // The prefix is 14 characters long, two backslashes and the 12 of "My Documents", so 245 more
    // give 259. One more character makes 260, which leaves no room for the NUL in MAX_PATH.
    std::u16string longest = u"\\My Documents\\" + std::u16string(259 - 14, u'a'); // 259 characters
    std::u16string tooLong = longest + u"b";
    std::u16string unpaired = u"\\My Documents\\a";
    // Half a surrogate pair has no UTF-8 form, so it could not become a host name. It is appended
    // by a cast because a string literal may not name a lone surrogate.
    unpaired += static_cast<char16_t>(0xD800);
    std::u16string lowFirst = u"\\My Documents\\";
    lowFirst += static_cast<char16_t>(0xDC00);
    std::u16string control = u"\\My Documents\\tab\there";
    struct Row {
        std::u16string path;
        DWORD error;
    } rows[] = {
        {tooLong, ERROR_FILENAME_EXCED_RANGE},
        {u"My Documents\\a.txt", ERROR_PATH_NOT_FOUND},
        {u"", ERROR_PATH_NOT_FOUND},
        {u"\\My Documents\\a*b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a?b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a:b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a/b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a\"b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a<b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a>b", ERROR_INVALID_NAME},
        {u"\\My Documents\\a|b", ERROR_INVALID_NAME},
        {control, ERROR_INVALID_NAME},
        {u"\\My Documents\\.", ERROR_INVALID_NAME},
        {u"\\My Documents\\..\\x", ERROR_INVALID_NAME},
        {u"\\My Documents\\\\x", ERROR_INVALID_NAME},
        {unpaired, ERROR_INVALID_NAME},
        {lowFirst, ERROR_INVALID_NAME},
        {u"\\No Such\\x.txt", ERROR_PATH_NOT_FOUND},
    };
    // "My Documents" exists and CREATE_ALWAYS may create, so in the ERROR_INVALID_NAME rows the
    // refusal comes from the name itself. The last row is the reverse: a well-formed name in a
    // folder that is missing.
    for (const Row &row : rows) {
        HANDLE file = CreateFileW(row.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE) << Utf8(row.path);
        EXPECT_EQ(GetLastError(), row.error) << Utf8(row.path);
    }
    // 259 characters and the NUL fit.
    EXPECT_TRUE(PutFile(longest.c_str(), "x"));
    // A name whose host form is longer than the host allows.
    std::u16string wide = u"\\My Documents\\" + std::u16string(130, u'ä');
    // Each "ä" takes two bytes in UTF-8, so the name is 260 bytes on the host, above the usual
    // limit of 255 for one name. The handset path is only 144 characters and passes the length
    // check.
    EXPECT_FALSE(PutFile(wide.c_str(), "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(Paths, NamesAreStoredAsGiven)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\trailing. ", "x"));
    struct stat st;
    EXPECT_EQ(::stat(Host("My Documents/trailing. ").c_str(), &st), 0);
    // The dot and the space at the end are part of the name. Were they stripped, as desktop
    // Windows does, this lookup would find the file.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\trailing"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Paths, TheStateFolderAndTheHostOutsideAreOutOfReach)
{
    // This folder is a sibling of the device root, not inside it, so the test removes it itself at
    // the end.
    std::string outside = device_.Root() + "-outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    PutHostFile(outside + "/secret", "secret");
    // Three links are laid out: one leaves the device, one leads into its state folder and one
    // stays among ordinary folders. Only the last may be followed, so a link is judged by where it
    // ends.
    ASSERT_EQ(::symlink(outside.c_str(), Host("My Documents/out").c_str()), 0);
    ASSERT_EQ(::symlink((device_.Root() + "/.handset").c_str(), Host("My Documents/state").c_str()), 0);
    ASSERT_EQ(::symlink(Host("Windows").c_str(), Host("My Documents/inside").c_str()), 0);
    PutHostFile(Host("Windows/inside.txt"), "inside");

    const WCHAR *unreachable[] = {u"\\.handset\\settings", u"\\.HANDSET\\registry.reg", u"\\My Documents\\out\\secret",
                                  u"\\My Documents\\state\\settings"};
    for (const WCHAR *path : unreachable) {
        EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << Utf8(path);
        // Only the six characters "<error" are compared, so the test does not depend on which
        // error number is given.
        EXPECT_EQ(GetFile(path).substr(0, 6), "<error") << Utf8(path);
    }
    EXPECT_EQ(GetFileAttributesW(u"\\.handset"), INVALID_FILE_ATTRIBUTES);
    // The reserved name can't be created either, as a folder or as a file, and in whatever case it
    // is tried here.
    EXPECT_FALSE(CreateDirectoryW(u"\\.handset", nullptr));
    EXPECT_FALSE(PutFile(u"\\.Handset", "x"));
    // A link that stays inside the device is followed.
    EXPECT_EQ(GetFile(u"\\My Documents\\inside\\inside.txt"), "inside");
    std::filesystem::remove_all(outside);
}

TEST_F(Paths, ResolverGivesHostPathsAndBack)
{
    ASSERT_TRUE(PutFile(u"\\Storage Card\\clip.mp4", "clip"));
    struct Row {
        const WCHAR *handset;
        std::string host;
        device::Volume volume;
    } rows[] = {
        {u"\\", device_.Root(), device::Volume::Main},
        {u"\\My Documents", Host("My Documents"), device::Volume::Main},
        {u"\\storage card\\CLIP.MP4", Host("Storage Card/clip.mp4"), device::Volume::Card},
        {u"\\My Documents\\new folder\\new.jpg", Host("My Documents/new folder/new.jpg"), device::Volume::Main},
    };
    // The last row names a file whose folder doesn't exist either. Resolving still succeeds and
    // keeps the given spelling for the missing parts; refusing a missing parent is left to the
    // caller, as CreateFileW does.
    for (const Row &row : rows) {
        device::ResolvedPath resolved;
        ASSERT_EQ(device::ResolvePath(row.handset, &resolved), ERROR_SUCCESS) << Utf8(row.handset);
        EXPECT_EQ(resolved.host, row.host);
        EXPECT_EQ(resolved.volume, row.volume);
    }
    std::u16string back;
    ASSERT_TRUE(device::HandsetPathFromHost(Host("Storage Card/clip.mp4"), &back));
    EXPECT_EQ(back, u"\\Storage Card\\clip.mp4");
    ASSERT_TRUE(device::HandsetPathFromHost(device_.Root(), &back));
    EXPECT_EQ(back, u"\\");
    // The way back has the same limits as the way in: the state folder and host files outside the
    // device have no handset name, so the call returns false.
    EXPECT_FALSE(device::HandsetPathFromHost(Host(".handset/settings"), &back));
    EXPECT_FALSE(device::HandsetPathFromHost("/etc/passwd", &back));
}

} // namespace
