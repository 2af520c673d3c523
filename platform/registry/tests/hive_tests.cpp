// The hive on disk: its text, read back alike for every type, hand-written
// .reg files, and two programs of one device sharing it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/device/tests/device_test_support.h"

// POSIX leaves it to the program to declare this; Spawn passes it on so that the peer runs with
// this program's environment.
extern char **environ;

namespace {

using namespace handset::testing;
using Bytes = std::vector<BYTE>;

// The UTF-16 units as they lie in memory, which is how string values are stored. Text(u"Photo") is
// 12 bytes: five characters of two bytes and a two-byte NUL.
Bytes Text(std::u16string_view text, bool withNul = true)
{
    Bytes bytes(reinterpret_cast<const BYTE *>(text.data()), reinterpret_cast<const BYTE *>(text.data() + text.size()));
    if (withNul) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// The defaulted comparison covers name, type and data, so comparing two vectors of these also
// checks the enumeration order.
struct Value {
    std::u16string name;
    DWORD type;
    Bytes data;
    bool operator==(const Value &) const = default;
};

// Every value of a key, in enumeration order.
std::vector<Value> Values(HKEY key)
{
    std::vector<Value> values;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256, type = 0, size = 0;
        // The first call passes no buffer and only learns the size. Any error ends the loop, not
        // just ERROR_NO_MORE_ITEMS, so a failure here shows up as missing values in the caller's
        // comparison.
        if (RegEnumValueW(key, i, name, &chars, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        Bytes data(size);
        // The first call replaced chars with the length without the NUL. Left at 5 for "plain", it
        // would be too small for the 6 characters the second call needs.
        chars = 256;
        EXPECT_EQ(RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        values.push_back({name, type, data});
    }
    return values;
}

// Creates the key if it is missing, so success does not prove that it was there before. The caller
// closes the handle.
HKEY Open(const WCHAR *path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}

// Reads the file itself and not the registry calls, so the tests see what has really reached the
// disk.
std::string HiveText(const std::string &root) { return GetHostFile(root + "/.handset/registry.reg"); }

TEST(Hive, EveryTypeReadsBackAlikeFromTheText)
{
    handset::test::TemporaryDevice first;
    // Covers Latin letters outside ASCII, CJK characters, and one character beyond U+FFFF that
    // takes a surrogate pair in UTF-16.
    std::u16string nonAscii = u"Grüße \u65E5\u672C \U0001F4F7";
    // Mixes values that have a plain form with ones that need hex(type): a string without its NUL,
    // a string with a line break, and a two-byte DWORD. The explicit length 8 on the multi-string
    // keeps its embedded NULs, which a plain literal conversion would cut at the first.
    std::vector<Value> written = {
        {u"plain", REG_SZ, Text(u"Photo")},
        {u"quote \" and back \\ slash", REG_SZ, Text(u"C:\\Path \"quoted\" \\")},
        {u"non-ascii", REG_SZ, Text(nonAscii)},
        {u"without nul", REG_SZ, Text(u"abc", false)},
        {u"two lines", REG_SZ, Text(u"a\r\nb")},
        {u"empty", REG_SZ, Text(u"")},
        {u"expand", REG_EXPAND_SZ, Text(u"%x%")},
        {u"multi", REG_MULTI_SZ, Text(std::u16string_view(u"one\0two\0", 8))},
        {u"dword", REG_DWORD, Bytes{10, 0, 0, 0}},
        {u"short dword", REG_DWORD, Bytes{1, 2}},
        {u"long binary", REG_BINARY, Bytes(100, 0x5A)},
        {u"none", REG_NONE, Bytes{}},
        {u"", REG_SZ, Text(u"default")},
    };
    HKEY key = Open(u"SOFTWARE\\Round Trip");
    for (const Value &value : written)
        ASSERT_EQ(RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())),
                  ERROR_SUCCESS);
    RegCloseKey(key);
    std::string text = HiveText(first.Root());
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << text;
    // Each line is searched for together with its line end, so "none"=hex(0): matches only if no
    // bytes follow it.
    for (const char *line : {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Round Trip]", "\"plain\"=\"Photo\"",
                             "\"quote \\\" and back \\\\ slash\"=\"C:\\\\Path \\\"quoted\\\" \\\\\"",
                             "\"dword\"=dword:0000000a", "\"without nul\"=hex(1):61,00,62,00,63,00",
                             "\"short dword\"=hex(4):01,02", "\"none\"=hex(0):", "@=\"default\"", "\"empty\"=\"\""})
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("\"non-ascii\"=\"" + Utf8(nonAscii) + "\""), std::string::npos);

    // Another device given this text reads every value back alike.
    handset::test::TemporaryDevice second;
    // The file is put in place before this device's first registry call, so the values can only
    // come from the text.
    PutHostFile(second.Root() + "/.handset/registry.reg", text);
    // The other spelling must find the same key. If case mattered, Open would create an empty key
    // and the comparison below would fail.
    key = Open(u"software\\round trip");
    EXPECT_EQ(Values(key), written);
    RegCloseKey(key);
    // And writes the same text after a change that changes nothing else.
    key = Open(u"SOFTWARE\\Other");
    RegCloseKey(key);
    // The key is deleted through its parent, because RegDeleteKeyW refuses an empty subkey.
    // Creating and deleting it makes the hive be written again from what was parsed, which must
    // give the same text.
    key = Open(u"SOFTWARE");
    RegDeleteKeyW(key, u"Other");
    RegCloseKey(key);
    EXPECT_EQ(HiveText(second.Root()), text);
}

TEST(Hive, HandWrittenRegFilesAreImported)
{
    handset::test::TemporaryDevice device;
    const char *reg = "Windows Registry Editor Version 5.00\r\n"
                      "\r\n"
                      "; defaults written by hand\r\n"
                      "[HKEY_CURRENT_USER\\ControlPanel\\Home]\r\n"
                      "\"BgImage\"=\"\\\\My Documents\\\\bg.bmp\"\r\n"
                      "@=\"home\"\r\n"
                      "\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Common]\r\n"
                      "\"Battery\"=dword:0000000F\r\n"
                      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
                      "  17,18\r\n"
                      "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n";
    ASSERT_EQ(handset::registry::ImportRegText(reg), ERROR_SUCCESS);
    HKEY home = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, 0, &home), ERROR_SUCCESS);
    // The default value comes second, as in the text, so import keeps the order of the file and
    // does not move @ to the front.
    EXPECT_EQ(Values(home), (std::vector<Value>{{u"BgImage", REG_SZ, Text(u"\\My Documents\\bg.bmp")},
                                                {u"", REG_SZ, Text(u"home")}}));
    RegCloseKey(home);
    HKEY common = Open(u"SOFTWARE\\Qel\\Camera\\Common");
    std::vector<Value> values = Values(common);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (Value{u"Battery", REG_DWORD, Bytes{15, 0, 0, 0}}));
    // The first line holds 00 to 16 hex, which is 23 bytes, and the continued line adds 17 and 18.
    // That makes 25, with 0x18 at index 24.
    EXPECT_EQ(values[1].data.size(), 25u);
    EXPECT_EQ(values[1].data[24], 0x18);
    EXPECT_EQ(values[2], (Value{u"List", REG_MULTI_SZ, Bytes{0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}}));
    RegCloseKey(common);

    // The same text as UTF-16 with its byte-order mark.
    std::u16string wide = handset::text::ToUtf16("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Wide]\n\"n\"=\"ü\"\n");
    std::string utf16 = "\xFF\xFE";
    // Writes the low byte first, to match the FF FE mark: ü, U+00FC, becomes FC 00.
    for (char16_t c : wide) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    ASSERT_EQ(handset::registry::ImportRegText(utf16), ERROR_SUCCESS);
    HKEY wideKey = Open(u"Wide");
    EXPECT_EQ(Values(wideKey), (std::vector<Value>{{u"n", REG_SZ, Text(u"ü")}}));
    RegCloseKey(wideKey);

    // Broken text changes nothing.
    std::string before = HiveText(device.Root());
    // In turn: another header, a value before any key, an unknown root, a dword of nine digits, a
    // digit that is not hex, and a string that is not closed. The last three fail after a valid
    // key line, so the unchanged file shows that not even the key X was kept.
    for (const char *bad : {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n",
                            "Windows Registry Editor Version 5.00\n\"orphan\"=\"value\"\n",
                            "Windows Registry Editor Version 5.00\n[HKEY_NOWHERE\\X]\n",
                            "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"n\"=dword:123456789\n",
                            "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"n\"=hex:0g\n",
                            "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n\"n\"=\"unterminated\n"})
        EXPECT_EQ(handset::registry::ImportRegText(bad), ERROR_INVALID_DATA) << bad;
    EXPECT_EQ(HiveText(device.Root()), before);
}

// A peer program on this device; its standard output is read through *out.
pid_t Spawn(const std::vector<std::string> &arguments, int *out)
{
    int pipeEnds[2];
    // On this path *out is not set, which is why callers start it at -1.
    if (::pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end, and the child closes the read end, which
    // only this program uses.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> all = {REGISTRY_PEER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // These pointers refer into the strings of all, so that vector must not change until
    // posix_spawn has returned.
    for (std::string &argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, REGISTRY_PEER, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    // This program then closes its copy of the write end; while it stayed open, a reader of the
    // pipe would not see the end of the output after the peer exits. The read end belongs to the
    // caller.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    *out = pipeEnds[0];
    return pid;
}

// Gives the exit code, or -1 if the program was ended by a signal, so a crash cannot pass for exit
// code 0.
int Wait(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another program's write can leave the hive file with the same inode (a
// reused one), size and times within one tick of the host's coarse clock; a
// change made then must still start from that write, not from this program's
// older copy. The other write is made here by hand, restoring the times.
TEST(Hive, AChangeStartsFromTheFileEvenWhenItLooksUnchanged)
{
    handset::test::TemporaryDevice device;
    HKEY key = Open(u"SOFTWARE\\Shared");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"other", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), 4), ERROR_SUCCESS);
    std::string path = device.Root() + "/.handset/registry.reg";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string text = HiveText(device.Root());
    size_t at = text.find("\"other\"=dword:00000001");
    ASSERT_NE(at, std::string::npos) << text;
    // Old and new text are both 22 characters long, so the file keeps its size.
    text.replace(at, 22, "\"other\"=dword:00000002");
    // "r+" overwrites in place: the inode stays the same, and the file is neither truncated nor
    // replaced.
    FILE *file = std::fopen(path.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    DWORD two = 2;
    // This change is to another value. Had it started from the copy in memory, it would have
    // written "other" back as 1, and the query below would not give 2.
    ASSERT_EQ(RegSetValueExW(key, u"mine", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&two), 4), ERROR_SUCCESS);
    DWORD value = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"other", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u) << HiveText(device.Root());
    RegCloseKey(key);
}

TEST(Hive, TwoProgramsWritingOneKeyKeepBothChanges)
{
    handset::test::TemporaryDevice device;
    int outA = -1, outB = -1;
    // Both peers are started before either is waited for, so their writes to the one key can
    // overlap.
    pid_t a = Spawn({"set", "SOFTWARE\\Shared", "a", "60"}, &outA);
    pid_t b = Spawn({"set", "SOFTWARE\\Shared", "b", "60"}, &outB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);
    ::close(outA);
    ::close(outB);
    HKEY key = Open(u"SOFTWARE\\Shared");
    std::vector<Value> values = Values(key);
    // 60 values from each peer; a write that started from an outdated copy would drop some of the
    // other's and leave fewer.
    EXPECT_EQ(values.size(), 120u);
    // This program's own change lands beside them, and the peer sees it.
    DWORD seven = 7;
    ASSERT_EQ(RegSetValueExW(key, u"mine", 0, REG_DWORD, reinterpret_cast<BYTE *>(&seven), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    int out = -1;
    pid_t reader = Spawn({"get", "SOFTWARE\\Shared", "mine"}, &out);
    // Waiting before reading works because the output is a few bytes, which the pipe holds after
    // the peer has exited.
    EXPECT_EQ(Wait(reader), 0);
    char buffer[16] = {};
    // Reads one byte less than the buffer, so the zeroed last byte still ends the string.
    EXPECT_GT(::read(out, buffer, sizeof buffer - 1), 0);
    ::close(out);
    EXPECT_STREQ(buffer, "7\n");
}

TEST(Hive, AProgramKilledMidWriteLeavesACompleteHive)
{
    handset::test::TemporaryDevice device;
    int out = -1;
    pid_t churn = Spawn({"churn", "SOFTWARE\\Churn"}, &out);
    ASSERT_GT(churn, 0);
    // Wait for three completed writes, then kill it wherever it is.
    FILE *lines = ::fdopen(out, "r");
    char line[64];
    int done = 0;
    while (done < 3 && std::fgets(line, sizeof line, lines)) ++done;
    ::kill(churn, SIGKILL);
    ::waitpid(churn, nullptr, 0);
    // Also closes out, which fdopen took over, so there is no separate close.
    std::fclose(lines);
    ASSERT_EQ(done, 3);

    HKEY key = nullptr;
    // Opens without creating: the Open helper would make a missing key and hide the loss of the
    // hive.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Churn", 0, 0, &key), ERROR_SUCCESS);
    DWORD count = 0, size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"count", nullptr, &type, reinterpret_cast<BYTE *>(&count), &size), ERROR_SUCCESS);
    EXPECT_GE(count, 3u);
    // Exactly the expected size, so the check of size below would catch a shortened value. The
    // kill may fall between two writes: with count at 5, the first bulk byte may be 5 or already
    // 6. The casts to BYTE let the comparison wrap past 255.
    Bytes bulk(256 * 1024);
    size = static_cast<DWORD>(bulk.size());
    ASSERT_EQ(RegQueryValueExW(key, u"bulk", nullptr, &type, bulk.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, bulk.size());
    // The bulk value of the write after the last completed count, or of that count.
    EXPECT_TRUE(bulk[0] == static_cast<BYTE>(count) || bulk[0] == static_cast<BYTE>(count + 1));
    RegCloseKey(key);
}

} // namespace
