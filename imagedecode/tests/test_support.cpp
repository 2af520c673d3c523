/*
 * Runs the decoder on bytes in memory and turns its results and exceptions into plain values that
 * tests can compare. TryLoad, TryInfo and TryPreview wrap the bytes in the build's source and call
 * the decoder inside Caught, which returns the exception as an Error, or nothing. PixelsOf and
 * ColoursOf flatten a decoded image into a Picture, while Shell, ReadPnm and ReadNetpbm bring in
 * reference pictures from outside tools. Where a tool, file or picture cannot be read, the helper
 * adds a test failure and returns what it has, so the caller runs on.
 */
#include "imagedecode/tests/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/module.h"
#if defined(PIXREAD_CAMERA_BUILD)
#include "foundation/memory_source.h"
#endif

namespace pixread_test {

namespace {

// The test program starts as a module with classes does: its module object first.
class ModuleEnvironment : public testing::Environment {
public:
    // GoogleTest calls this before the first test, so ModuleInit has run by the time a test makes
    // a decoder.
    void SetUp() override
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, 0);
    }
};

// The registration happens while statics are initialised, before the tests run. GoogleTest owns
// the environment and deletes it, so nothing here may.
[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

// Maps a program to its Debian package, for the failure message in RequireTool only. A program
// without an entry is still looked for, but the message cannot name its package.
const std::map<std::string, std::string> kPackages = {
    {"djpeg", "libjpeg-turbo-progs"}, {"cjpeg", "libjpeg-turbo-progs"}, {"jpegtran", "libjpeg-turbo-progs"},
    {"giftext", "giflib-tools"},      {"convert", "imagemagick"},       {"identify", "imagemagick"},
    {"pamtogif", "netpbm"},           {"pnmtojpeg", "netpbm"},          {"pgmramp", "netpbm"},
    {"ppmpat", "netpbm"},             {"pamdepth", "netpbm"},           {"pnmcat", "netpbm"},
    {"bmptopnm", "netpbm"},           {"ppmtobmp", "netpbm"},           {"ppmtoppm", "netpbm"},
    {"pbmtowbmp", "netpbm"},          {"wbmptopbm", "netpbm"},          {"pngtopam", "netpbm"},
    {"pamtopnm", "netpbm"},           {"pnmquant", "netpbm"},           {"ppmtopgm", "netpbm"},
    {"pbmmake", "netpbm"},            {"pbmtext", "netpbm"},            {"exiftool", "libimage-exiftool-perl"},
};

} // namespace

#if !defined(PIXREAD_CAMERA_BUILD)
MemorySource::MemorySource(Bytes bytes, std::u16string path) : bytes_(std::move(bytes)), path_(std::move(path))
{
    // The size comes from bytes_, since the parameter has been moved from.
    m_size = static_cast<int>(bytes_.size());
}

int MemorySource::Read(void *buffer, int count)
{
    // Counts every call, including those that return 0.
    ++reads;
    if (count <= 0 || position_ >= static_cast<int>(bytes_.size()))
        return 0;
    // The last read may be short: with 10 bytes and the position at 8, a request for 5 returns 2
    // and the next one returns 0.
    int n = std::min(count, static_cast<int>(bytes_.size()) - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int MemorySource::Seek(int offset, int origin)
{
    // Origins 0, 1 and 2 count from the start, the position and the end. The position is never
    // negative, so -1 can stand for an unknown origin.
    long long base = origin == 0 ? 0 : origin == 1 ? position_ : origin == 2 ? static_cast<long long>(bytes_.size()) : -1;
    if (base < 0)
        return -1;
    // The sum is made in 64 bits, so a large offset cannot overflow before the range check. A
    // target past the end is accepted and makes the next Read return 0; a refused one leaves the
    // position alone.
    long long target = base + offset;
    if (target < 0 || target > 0x7FFFFFFF)
        return -1;
    position_ = static_cast<int>(target);
    return 0;
}

#endif

// Builds the expected side of a comparison. The fourth code and the text keep the values a new
// Error starts with.
Error MakeError(DWORD id, DWORD c1, DWORD c2, DWORD c3)
{
    Error error;
    error.id = id;
    error.codes[0] = c1;
    error.codes[1] = c2;
    error.codes[2] = c3;
    return error;
}

// Tests compare these strings instead of the structs, so a mismatch prints both sides readably, as
// in "7 (1, 2, 3, 4)". The message text is left out and so never decides a comparison.
std::string Describe(const std::optional<Error> &error)
{
    if (!error)
        return "no error";
    std::ostringstream out;
    out << error->id << " (" << error->codes[0] << ", " << error->codes[1] << ", " << error->codes[2] << ", "
        << error->codes[3] << ")";
    return out.str();
}

std::optional<Error> Caught(const std::function<void()> &body)
{
    std::optional<Error> result;
    YX_TRY {
        body();
    } YX_CATCH(e) {
        // All that a test may ask for is copied out here, so the result does not depend on the
        // exception object after the handler ends. The text is set only if GetErrorMessage
        // succeeds.
        Error error;
        error.id = e->GetMessageId();
        error.codes[0] = e->code1;
        error.codes[1] = e->code2;
        error.codes[2] = e->code3;
        error.codes[3] = e->GetCode4();
        WCHAR text[CYxException::kTextChars];
        if (e->GetErrorMessage(text, CYxException::kTextChars))
            error.text = text;
        result = error;
    } YX_END_TRY
    return result;
}

// Redirects descriptor 2 itself, not just a C++ stream, so that text written by C libraries is
// caught as well. Without a temporary file the body still runs, uncaptured.
std::string CapturedStderr(const std::function<void()> &body)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pixread-stderr-XXXXXX").string();
    // mkstemp writes the name it chose over the X's in pattern, which is the path read and removed
    // below.
    const int file = mkstemp(pattern.data());
    if (file < 0) {
        ADD_FAILURE() << "no file for standard error";
        body();
        return "";
    }
    // Sends text buffered earlier to the real standard error, so that it is not taken for the
    // body's.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    body();
    // Has to come before descriptor 2 is restored, or text still buffered would miss the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    const Bytes said = ReadFile(pattern);
    std::remove(pattern.c_str());
    return std::string(said.begin(), said.end());
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pixread-test-XXXXXX").string();
    char *made = mkdtemp(pattern.data());
    if (!made)
        ADD_FAILURE() << "no temporary folder";
    // mkdtemp has replaced the X's in pattern with the folder's real name.
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The overload with an error code does not throw when something cannot be removed, which
    // matters in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ADD_FAILURE() << "cannot read " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

bool RequireTool(const std::string &program)
{
    // The name goes to the shell as it stands, so it has to be a plain program name. The shell's
    // own lookup decides, as it will when the command is run.
    std::string probe = "command -v " + program + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0)
        return true;
    auto package = kPackages.find(program);
    ADD_FAILURE() << program << " is missing: install the Debian package "
                  << (package != kPackages.end() ? package->second : "that provides it")
                  << " (tools/setup-debian.sh installs every package the tests need)";
    return false;
}

// Returns the command's standard output, or an empty string after a failure. Only the first word
// is looked up beforehand: "convert a.png rgba:-" checks convert, while tools later in a pipeline
// need their own RequireTool.
std::string Shell(const std::string &command)
{
    const std::string program = command.substr(0, command.find(' '));
    if (!RequireTool(program))
        return "";
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run: " << command;
        return "";
    }
    char buffer[65536];
    size_t n;
    // Appends by count, since picture data may hold zero bytes.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // This is a wait status, not the bare exit code: on Linux a program that exits with 1 shows as
    // 256. Output already read is dropped when it is not 0.
    int status = pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << "command failed (status " << status << "): " << command;
        return "";
    }
    return output;
}

Pnm ReadPnm(const Bytes &bytes)
{
    Pnm pnm;
    std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    // Returns the next word of the header. Blanks and comments are skipped in a loop, since one
    // may follow the other several times. The blank after the word is left unread, which the step
    // to the pixels relies on.
    auto token = [&]() {
        for (;;) {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
                ++at;
            if (at < text.size() && text[at] == '#') {
                while (at < text.size() && text[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        return text.substr(start, at - start);
    };
    std::string magic = token();
    if (magic != "P5" && magic != "P6") {
        ADD_FAILURE() << "not a binary PNM: " << magic;
        return pnm;
    }
    pnm.channels = magic == "P5" ? 1 : 3;
    pnm.width = std::stoi(token());
    pnm.height = std::stoi(token());
    int maxval = std::stoi(token());
    EXPECT_EQ(maxval, 255);
    ++at;   // the one blank after maxval
    // A P6 picture of 2 by 3 needs 2 * 3 * 3 = 18 bytes; bytes after them are ignored.
    size_t size = static_cast<size_t>(pnm.width) * pnm.height * pnm.channels;
    if (at + size > bytes.size()) {
        ADD_FAILURE() << "PNM cut short";
        return pnm;
    }
    pnm.pixels.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    return pnm;
}

// Copies the pixels without the padding at the row ends. A 1-byte image gives its raw palette
// indexes, and an image without bits gives its size and no pixels.
Picture PixelsOf(const CImgData &image)
{
    Picture picture;
    picture.width = image.m_size.cx;
    picture.height = image.m_size.cy;
    picture.channels = image.m_bytesPerPixel;
    if (!image.m_bits)
        return picture;
    const int rowBytes = image.RowBytes();
    for (int y = 0; y < picture.height; ++y) {
        const BYTE *row = image.m_bits + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            if (picture.channels == 3) {
                // Rows hold blue, green, red; a Picture holds red, green, blue.
                picture.pixels.push_back(row[3 * x + 2]);
                picture.pixels.push_back(row[3 * x + 1]);
                picture.pixels.push_back(row[3 * x]);
            } else {
                picture.pixels.push_back(row[x]);
            }
        }
    }
    return picture;
}

Picture ColoursOf(const CImgData &image)
{
    Picture picture = PixelsOf(image);
    if (picture.channels != 1)
        return picture;
    Picture colours;
    colours.width = picture.width;
    colours.height = picture.height;
    colours.channels = 3;
    for (BYTE index : picture.pixels) {
        // A 1-byte image needs a palette here, grey ones included, with an entry for each index it
        // uses.
        const PALETTEENTRY &entry = image.m_palette->entries[index];
        colours.pixels.push_back(entry.peRed);
        colours.pixels.push_back(entry.peGreen);
        colours.pixels.push_back(entry.peBlue);
    }
    return colours;
}

// Deletes the layers first and then the array that points to them, so count has to match the
// array. Clearing both afterwards makes a second call harmless.
void Layers::Reset()
{
    if (!array_)
        return;
    for (int i = 0; i < count; ++i)
        delete array_[i];
    delete[] array_;
    array_ = nullptr;
    count = 0;
}

namespace {

// The build's source over bytes in memory, rewound for each use.
#if defined(PIXREAD_CAMERA_BUILD)
class BuildSource {
public:
    explicit BuildSource(const Bytes &bytes)
    {
        if (!bytes.empty())
            source_.Attach(bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    ~BuildSource() { source_.Reset(); }
    DecodeSource *Get() { return &source_; }

private:
    CMemorySource source_;
};
#else
class BuildSource {
public:
    // The source gets its own copy of the bytes, as MemorySource takes them by value.
    explicit BuildSource(const Bytes &bytes) : source_(bytes) {}
    DecodeSource *Get() { return &source_; }

private:
    MemorySource source_;
};
#endif

} // namespace

std::optional<Error> TryLoad(const Bytes &bytes, CImgInfo *info, Layers *layers, CSize *size, CRect *crop)
{
    BuildSource source(bytes);
    CImgDecoder2 decoder;
    auto error = Caught([&] { decoder.LoadImages(source.Get(), info, layers->Out(), size, crop); });
    // info is read only after a load without error; otherwise the count is 0.
    layers->count = error ? 0 : info->m_layerCount;
    return error;
}

// ASSERT_FALSE returns from this function alone, which is why it is void; the calling test goes on
// unless it checks for a fatal failure itself.
void LoadAll(const Bytes &bytes, CImgInfo *info, Layers *layers, CSize *size, CRect *crop)
{
    auto error = TryLoad(bytes, info, layers, size, crop);
    ASSERT_FALSE(error) << Describe(error);
}

// Source and decoder are new for each call, so no read position or decoder state carries over from
// an earlier one.
std::optional<Error> TryInfo(const Bytes &bytes, IMGINFO *info)
{
    BuildSource source(bytes);
    CImgDecoder2 decoder;
    return Caught([&] { decoder.GetImageInfo(source.Get(), info); });
}

std::optional<Error> TryPreview(const Bytes &bytes, CImgData *image, CSize size)
{
    BuildSource source(bytes);
    CImgDecoder2 decoder;
    return Caught([&] { decoder.LoadPreview(source.Get(), image, size); });
}

// Keeps samples at the file's own depth, so the caller scales them by maxval. Unlike ReadPnm it
// also takes bitmaps (P4), 16-bit samples and PAM (P7) with its tuple type.
Netpbm ReadNetpbm(const Bytes &bytes)
{
    Netpbm pnm;
    size_t at = 0;
    auto skipBlanks = [&] {
        for (;;) {
            while (at < bytes.size() && std::isspace(bytes[at]))
                ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
                continue;
            }
            return;
        }
    };
    auto token = [&] {
        skipBlanks();
        std::string word;
        while (at < bytes.size() && !std::isspace(bytes[at]))
            word += static_cast<char>(bytes[at++]);
        return word;
    };
    const std::string magic = token();
    if (magic == "P7") {
        // Header lines up to ENDHDR.
        for (std::string key = token(); key != "ENDHDR" && at < bytes.size(); key = token()) {
            // Each key is taken with one word of value, and unknown keys are dropped. The loop
            // also ends with the bytes, in case ENDHDR never comes.
            const std::string value = token();
            if (key == "WIDTH") pnm.width = std::stoi(value);
            else if (key == "HEIGHT") pnm.height = std::stoi(value);
            else if (key == "DEPTH") pnm.depth = std::stoi(value);
            else if (key == "MAXVAL") pnm.maxval = std::stoi(value);
            else if (key == "TUPLTYPE") pnm.tupleType = value;
        }
    } else if (magic == "P4" || magic == "P5" || magic == "P6") {
        pnm.width = std::stoi(token());
        pnm.height = std::stoi(token());
        pnm.depth = magic == "P6" ? 3 : 1;
        // A P4 header has no maxval, so asking for one would eat pixel data.
        pnm.maxval = magic == "P4" ? 1 : std::stoi(token());
    } else {
        ADD_FAILURE() << "not a binary netpbm picture: " << magic;
        return pnm;
    }
    // Only one byte is skipped, because the first samples may themselves look like blanks or a
    // comment.
    ++at;   // the one blank after the header
    const size_t count = static_cast<size_t>(pnm.width) * pnm.height * pnm.depth;
    pnm.samples.reserve(count);
    if (magic == "P4") {
        // Rows are padded to whole bytes: a width of 10 gives 17 / 8 = 2.
        const size_t rowBytes = (static_cast<size_t>(pnm.width) + 7) / 8;
        if (at + rowBytes * pnm.height > bytes.size()) {
            ADD_FAILURE() << "PBM cut short";
            return pnm;
        }
        // The leftmost pixel is the highest bit: x = 9 is in byte 1, shifted by 7 - 1 = 6. The bit
        // is kept as stored, so 1 means black here.
        for (int y = 0; y < pnm.height; ++y)
            for (int x = 0; x < pnm.width; ++x)
                pnm.samples.push_back((bytes[at + y * rowBytes + x / 8] >> (7 - x % 8)) & 1);
        return pnm;
    }
    // Two-byte samples have the high byte first: 0x12, 0x34 is read as 0x1234.
    const size_t sampleBytes = pnm.maxval > 255 ? 2 : 1;
    if (at + count * sampleBytes > bytes.size()) {
        ADD_FAILURE() << "netpbm picture cut short";
        return pnm;
    }
    for (size_t i = 0; i < count; ++i, at += sampleBytes)
        pnm.samples.push_back(sampleBytes == 2 ? (bytes[at] << 8) | bytes[at + 1] : bytes[at]);
    return pnm;
}

// Scales the crop by nearest neighbour, as a plain reference for the decoder's result. The crop
// has to lie inside full.
Picture NearestOracle(const Picture &full, const CRect &crop, int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = full.channels;
    const long long w = crop.Width(), h = crop.Height();
    for (int y = 0; y < height; ++y) {
        // The division rounds down: 10 rows scaled to 4 take rows 0, 2, 5 and 7 of the crop.
        // Columns work the same way.
        const long long sy = crop.top + y * h / height;
        for (int x = 0; x < width; ++x) {
            const long long sx = crop.left + x * w / width;
            for (int c = 0; c < full.channels; ++c)
                picture.pixels.push_back(full.pixels[(static_cast<size_t>(sy) * full.width + sx) * full.channels + c]);
        }
    }
    return picture;
}

int MaxDifference(const Picture &a, const Picture &b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.channels, b.channels);
    // 256 is more than two bytes can differ by, so a size mismatch exceeds any tolerance up to
    // 255.
    if (a.pixels.size() != b.pixels.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    return worst;
}

} // namespace pixread_test
