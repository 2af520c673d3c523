// The resource compiler: what it refuses (with file and line), and what the
// statements it accepts put into a module.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "compiler.h"

namespace fs = std::filesystem;

namespace {

// A folder of small files for one test, removed afterwards.
class ScriptFolder : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side apart, and the counter keeps
    // fixtures within one process apart, so no two tests share a folder such as rc_test_<pid>_0.
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("rc_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    // Google Test calls this even after a failed ASSERT, so a test may return early without
    // leaving its folder behind.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes as given, in binary mode so that line ends and zero bytes survive, and
    // returns the full path. A second call with the same name replaces the file. The temporary
    // stream is destroyed at the end of its statement, so the file is flushed and closed before a
    // test compiles it.
    std::string Write(const std::string &name, const std::string &content)
    {
        fs::path path = dir_ / name;
        // Names such as "inc/ids.h" or "art/pic.bmp" need their folder first, as ofstream does not
        // create one.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Compiles the text in-process as a library. The script is stored as module.rc, which is why
    // the expected messages start with that name. A refused script leaves here as rc::RcError;
    // Refusal catches it, and in the other tests it fails the test.
    rc::CompileResult Compile(const std::string &script, std::vector<std::string> includeDirs = {})
    {
        rc::CompileOptions options;
        options.script = Write("module.rc", script);
        options.includeDirs = std::move(includeDirs);
        options.kind = "library";
        options.handsetName = "Test.dll";
        return rc::Compile(options);
    }

    // The message of the refusal, with the script's folder cut off.
    std::string Refusal(const std::string &script)
    {
        try {
            Compile(script);
        } catch (const rc::RcError &error) {
            std::string message = error.what();
            std::string prefix = dir_.string() + "/";
            // A message can name two places, as in "duplicate string id 7 (first at texts.rc:3)",
            // so the folder is cut at each occurrence and not just at the front.
            for (std::size_t at; (at = message.find(prefix)) != std::string::npos;)
                message.erase(at, prefix.size());
            return message;
        }
        // No refusal message reads like this, so a script that compiles by mistake shows up as a
        // plain mismatch in the comparison.
        return "accepted";
    }

    // Looks the id up in the collected strings, before they are laid out in blocks. The marker
    // text tells an absent id from one whose string is empty.
    static std::u16string String(const rc::CompileResult &result, std::uint16_t id)
    {
        auto found = result.resources.Strings().find(id);
        return found == result.resources.Strings().end() ? u"<missing>" : found->second.first;
    }

    // Returns a pointer into the given layout, or null when no entry has both the type and the
    // name. The caller has to keep the layout alive while using the result, so the tests hold it
    // in a local variable.
    static const rc::Resource *Find(const std::vector<rc::Resource> &layout, const rc::ResourceId &type,
                                    const rc::ResourceId &name)
    {
        for (const auto &resource : layout) {
            if (resource.type == type && resource.name == name)
                return &resource;
        }
        return nullptr;
    }

    fs::path dir_;
};

// One script that must be refused, with the whole message expected once Refusal has removed the
// folder.
struct RefusedScript {
    const char *what;
    const char *script;
    const char *message; // what the refusal says, from the file name on
};

// Compares whole messages, so the wording, the file name and the line are all pinned. Each case
// overwrites module.rc in the same folder, while the helper files written first stay in place for
// the cases that name them.
TEST_F(ScriptFolder, RefusesBadScriptsWithFileAndLine)
{
    // Three bytes that are enough for RCDATA, and that serve as the bad input of the bitmap and
    // icon cases.
    Write("data.bin", "xyz");
    Write("ids.h", "#define IDS_A 7\n");
    Write("texts.rc", "STRINGTABLE\nBEGIN\n  7 \"seven\"\nEND\n");
    const RefusedScript cases[] = {
        {"duplicate string id", "STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n",
         "module.rc:4: error: duplicate string id 1 (first at module.rc:3)"},
        {"duplicate across tables and files", "#include \"texts.rc\"\n#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n  IDS_A \"again\"\nEND\n",
         "module.rc:5: error: duplicate string id 7 (first at texts.rc:3)"},
        {"duplicate resource of one type", "5 RCDATA \"data.bin\"\n5 RCDATA \"data.bin\"\n",
         "module.rc:2: error: duplicate resource 5 of type 10 (first at module.rc:1)"},
        {"duplicate string-named resource", "logo \"WAVE\" \"data.bin\"\nLOGO WAVE \"data.bin\"\n",
         "module.rc:2: error: duplicate resource \"LOGO\" of type \"WAVE\" (first at module.rc:1)"},
        {"missing data file", "\n3 RCDATA \"absent.bin\"\n", "module.rc:2: error: cannot find resource file 'absent.bin'"},
        {"missing include", "#include \"absent.h\"\n", "module.rc:1: error: cannot find include file 'absent.h'"},
        {"bad escape", "STRINGTABLE\nBEGIN\n  1 \"tab\\q\"\nEND\n", "module.rc:3: error: bad escape '\\q'"},
        {"short unicode escape", "STRINGTABLE\nBEGIN\n  1 \"\\u12\"\nEND\n",
         "module.rc:3: error: bad escape '\\u': four hex digits expected"},
        {"hex escape without digits", "STRINGTABLE\nBEGIN\n  1 \"\\xg\"\nEND\n",
         "module.rc:3: error: bad escape '\\x': one to four hex digits expected"},
        {"unterminated string", "STRINGTABLE\nBEGIN\n  1 \"open\n  2 \"b\"\nEND\n", "module.rc:3: error: unterminated string"},
        {"string table without END", "STRINGTABLE\nBEGIN\n  1 \"a\"\n", "module.rc:2: error: STRINGTABLE without END"},
        {"string id out of range", "STRINGTABLE\nBEGIN\n  65536 \"a\"\nEND\n",
         "module.rc:3: error: string id 65536 is outside 0-65535"},
        {"unknown name as string id", "STRINGTABLE\nBEGIN\n  IDS_NOWHERE \"a\"\nEND\n",
         "module.rc:3: error: unknown name 'IDS_NOWHERE'"},
        {"macro with arguments as id", "#define ID(x) (x)\nSTRINGTABLE\nBEGIN\n  ID \"a\"\nEND\n",
         "module.rc:4: error: 'ID' is a macro with arguments, not a value"},
        {"bitmap that is no bitmap", "1 BITMAP \"data.bin\"\n", "module.rc:1: error: not a bitmap file"},
        {"icon that is no icon", "1 ICON \"data.bin\"\n", "module.rc:1: error: not an icon file"},
        {"type without file", "1 RCDATA\n", "module.rc:1: error: file name expected, found the end of the script"},
        {"name without type", "\n7\n", "module.rc:2: error: resource type expected after the name"},
        {"stray character", "1 RCDATA \"data.bin\" ;\n", "module.rc:1: error: unexpected character ';'"},
        {"#if without #endif", "#if 1\n", "module.rc:1: error: #if without #endif"},
        {"#endif without #if", "\n#endif\n", "module.rc:2: error: #endif without #if"},
        {"#error", "#if !defined(NEEDED)\n#error NEEDED is missing\n#endif\n", "module.rc:2: error: #error NEEDED is missing"},
        {"include loop", "#include \"module.rc\"\n", "module.rc:1: error: includes nested too deeply (an include loop?)"},
        {"unterminated comment", "/* open\n\n", "module.rc:1: error: unterminated comment"},
        {"invalid UTF-8", "STRINGTABLE\nBEGIN\n  1 \"\xC3\x28\"\nEND\n", "module.rc:3: error: invalid UTF-8"},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the label says which case it was.
    for (const auto &c : cases)
        EXPECT_EQ(Refusal(c.script), c.message) << c.what;
}

// The escapes pass through two readers: C++ turns "\\n" into a backslash and an n, and the
// resource compiler then turns that into a line feed. The entries also show that the comma after
// an id and the L before a string are optional.
TEST_F(ScriptFolder, DecodesStringsAndEscapes)
{
    auto result = Compile("STRINGTABLE\nBEGIN\n"
                          "  1, \"plain\"\n"
                          "  2 \"line\\nfeed\\ttab\\\\back\\\"quote\"\n"
                          "  3 \"say \"\"hi\"\"\"\n"
                          "  4 \"\\x41\\u00e9\\0z\"\n"
                          "  5 \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7\"\n"
                          "  6 L\"wide\"\n"
                          "  7 \"\"\n"
                          "END\n");
    EXPECT_EQ(String(result, 1), u"plain");
    EXPECT_EQ(String(result, 2), u"line\nfeed\ttab\\back\"quote");
    EXPECT_EQ(String(result, 3), u"say \"hi\"");
    // The length is given because the text holds a zero: built from the pointer alone, the
    // expected string would stop after two units. The four units are A, U+00E9, 0 and z.
    EXPECT_EQ(String(result, 4), std::u16string(u"A\u00e9\0z", 4));
    // The last character lies beyond U+FFFF, so its four UTF-8 bytes have to become two UTF-16
    // units, a surrogate pair.
    EXPECT_EQ(String(result, 5), u"caf\u00e9 \u20ac \U0001F4F7");
    EXPECT_EQ(String(result, 6), u"wide");
    EXPECT_EQ(String(result, 7), u"");
}

// Compiles against a header written for C++ as well. Its namespace line and its system include
// must not stop the script, while its defines, including one continued over two lines, must yield
// values: 20000, then 20000 + 1, then 20001 + 1.
TEST_F(ScriptFolder, TakesIdsFromHeadersSharedWithCode)
{
    Write("inc/ids.h",
          "#pragma once\n"
          "#include <cstdint>\n"
          "#define IDS_BASE 20000\n"
          "#define IDS_SECOND (IDS_BASE + 1) // a comment\n"
          "#define IDS_THIRD \\\n    (IDS_SECOND + 1)\n"
          "#define IDR_FLAGS (0x10 | 0x3)\n"
          "namespace ids { constexpr int kIgnored = \"not a script\"[0]; }\n"
          "#ifndef RC_INVOKED\n"
          "#define IDS_HIDDEN 1\n"
          "#endif\n");
    Write("data.bin", "d");
    // If RC_INVOKED were not defined during the compile, the header would define IDS_HIDDEN and
    // the #error would refuse the script.
    auto result = Compile("#include \"ids.h\"\n#include \"ids.h\"\n"
                          "STRINGTABLE\nBEGIN\n IDS_BASE \"a\"\n IDS_SECOND \"b\"\n IDS_THIRD \"c\"\nEND\n"
                          "IDR_FLAGS RCDATA \"data.bin\"\n"
                          "#ifdef IDS_HIDDEN\n#error hidden\n#endif\n",
                          {(dir_ / "inc").string()});
    EXPECT_EQ(String(result, 20000), u"a");
    EXPECT_EQ(String(result, 20001), u"b");
    EXPECT_EQ(String(result, 20002), u"c");
    auto layout = result.resources.Layout();
    // The name is the macro's value, 0x10 | 0x3 = 0x13, and not the text IDR_FLAGS.
    EXPECT_NE(Find(layout, rc::ResourceId::Number(rc::kTypeRcData), rc::ResourceId::Number(0x13)), nullptr);
}

// Checks what each resource type keeps of its file, and how types and names written as words are
// stored.
TEST_F(ScriptFolder, ShapesFileResourcesByType)
{
    // Laid out like a bitmap file: a 14-byte file header ("BM" and 12 bytes), 40 bytes in place of
    // the info header, then the pixels.
    std::string bitmap = "BM" + std::string(12, '\x01') + std::string(40, '\x02') + "pixels";
    // The length 6 is needed because the literal starts with a zero byte. The three words 0, 1, 1
    // are an icon directory's reserved word, its type and its picture count.
    std::string icon = std::string("\0\0\1\0\1\0", 6) + "image";
    Write("art/pic.bmp", bitmap);
    Write("art/app.ico", icon);
    Write("sound.wav", "RIFF....WAVE");
    auto result = Compile("1 BITMAP \"art/pic.bmp\"\n"
                          "2 ICON \"art/app.ico\"\n"
                          "1618 OSDGIFSRC \"sound.wav\"\n"
                          "30002 \"WAVE\" \"sound.wav\"\n"
                          "30002 RCDATA \"sound.wav\"\n"
                          "Shutter wave \"sound.wav\"\n");
    auto layout = result.resources.Layout();
    using rc::ResourceId;
    const rc::Resource *bmp = Find(layout, ResourceId::Number(rc::kTypeBitmap), ResourceId::Number(1));
    ASSERT_NE(bmp, nullptr);
    // A bitmap resource begins at the info header, so the first 14 bytes of the file are gone; the
    // icon further down keeps its whole file.
    EXPECT_EQ(std::string(bmp->bytes.begin(), bmp->bytes.end()), bitmap.substr(14));
    const rc::Resource *ico = Find(layout, ResourceId::Number(rc::kTypeIcon), ResourceId::Number(2));
    ASSERT_NE(ico, nullptr);
    EXPECT_EQ(std::string(ico->bytes.begin(), ico->bytes.end()), icon);
    // A type and an id may repeat as long as the pair differs.
    EXPECT_NE(Find(layout, ResourceId::Name(u"OSDGIFSRC"), ResourceId::Number(1618)), nullptr);
    EXPECT_NE(Find(layout, ResourceId::Name(u"WAVE"), ResourceId::Number(30002)), nullptr);
    EXPECT_NE(Find(layout, ResourceId::Number(rc::kTypeRcData), ResourceId::Number(30002)), nullptr);
    // Bare and quoted names and types are upper case, as lookups fold case.
    EXPECT_NE(Find(layout, ResourceId::Name(u"WAVE"), ResourceId::Name(u"SHUTTER")), nullptr);
}

// A string's block is id / 16 + 1, and its place in the block is id % 16. So 17 and 31 share block
// 2, at places 1 and 15, and 0xE000 falls into block 3585.
TEST_F(ScriptFolder, LaysStringsOutInBlocksOfSixteen)
{
    auto result = Compile("STRINGTABLE\nBEGIN\n 17 \"ab\"\n 31 \"c\"\n 0xE000 \"Cap\"\nEND\n");
    auto layout = result.resources.Layout();
    using rc::ResourceId;
    const rc::Resource *block = Find(layout, ResourceId::Number(rc::kTypeString), ResourceId::Number(2));
    ASSERT_NE(block, nullptr);
    // Entries 16..31: 16 lengths, "ab" at 17 and "c" at 31.
    std::vector<std::uint8_t> expected = {0, 0, 2, 0, 'a', 0, 'b', 0};
    // Ids 18 to 30 have no string, and each still takes a length word of 0. The block is therefore
    // 8 + 13 * 2 + 4 = 38 bytes, with no terminating zeros after the texts.
    for (int i = 18; i < 31; ++i)
        expected.insert(expected.end(), {0, 0});
    expected.insert(expected.end(), {1, 0, 'c', 0});
    EXPECT_EQ(block->bytes, expected);
    EXPECT_NE(Find(layout, ResourceId::Number(rc::kTypeString), ResourceId::Number(0xE000 / 16 + 1)), nullptr);
}

// Entries whose type and name are both numbers must come before those with a word in either place.
// The script mixes them and gives 9 before 2 to show that the layout does the sorting.
TEST_F(ScriptFolder, PutsIntegerEntriesFirstInOrder)
{
    Write("d.bin", "d");
    auto result = Compile("9 RCDATA \"d.bin\"\nNAMED RCDATA \"d.bin\"\n3 WAVE \"d.bin\"\n2 RCDATA \"d.bin\"\n"
                          "1 BITMAP_LIKE \"d.bin\"\n");
    auto layout = result.resources.Layout();
    // Stops the test on a wrong count, since the lines below index into the layout.
    ASSERT_EQ(layout.size(), 5u);
    EXPECT_EQ(*layout[0].name.number, 2);
    EXPECT_EQ(*layout[1].name.number, 9);
    // The other three have a word as name (NAMED) or as type (WAVE, BITMAP_LIKE). Their order
    // among themselves is left open.
    for (std::size_t i = 2; i < layout.size(); ++i)
        EXPECT_FALSE(layout[i].type.number && layout[i].name.number) << i;
}

TEST_F(ScriptFolder, WritesTheFilesItReadAsDependencies)
{
    Write("ids.h", "#define X 1\n");
    std::string data = Write("d.bin", "d");
    auto result = Compile("#include \"ids.h\"\nX RCDATA \"d.bin\"\n");
    // The script itself, the header and the data file.
    ASSERT_EQ(result.dependencies.size(), 3u);
    // The list holds canonical paths, so the expected one is resolved too; the temporary folder
    // may be reached through a symbolic link.
    EXPECT_EQ(result.dependencies[2], fs::weakly_canonical(data).string());
    // A space in a path gets a backslash, as make would otherwise read two file names.
    std::string depfile = rc::DependencyFile("out dir/x.cpp", {"/a b/c.rc"});
    EXPECT_EQ(depfile, "out\\ dir/x.cpp: \\\n  /a\\ b/c.rc\n");
}

// Runs the built tool through the shell instead of calling rc::Compile, to check its exit codes,
// its error stream and the files it leaves.
TEST_F(ScriptFolder, TheToolLeavesNoOutputWhenItRefuses)
{
    std::string output = (dir_ / "out.cpp").string();
    auto run = [&](const std::string &script) {
        std::string command = std::string(HANDSET_RC) + " --kind library --name X.dll --script " + script +
                              " --output " + output + " --depfile " + output + ".d 2>" + (dir_ / "err").string();
        // system() returns a wait status, not the exit code. A run that did not exit normally
        // gives -1, which matches neither expected code.
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(Write("good.rc", "STRINGTABLE\nBEGIN\n 1 \"one\"\nEND\n")), 0);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(fs::exists(output + ".d"));
    // The output of the good run has to go first, or the check after the bad run would find that
    // old file.
    fs::remove(output);
    EXPECT_EQ(run(Write("bad.rc", "STRINGTABLE\nBEGIN\n 1 \"one\n")), 1);
    EXPECT_FALSE(fs::exists(output));
    // Each run truncates this file, so it holds the messages of the second run alone.
    std::ifstream err(dir_ / "err");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // Searches instead of comparing, because the tool prints the script's full path.
    EXPECT_NE(message.find("bad.rc:3: error: unterminated string"), std::string::npos) << message;
}

} // namespace
