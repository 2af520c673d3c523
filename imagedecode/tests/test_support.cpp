#include "imagedecode/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/module.h"

namespace pixread_test {

namespace {

// The test program starts as a module with classes does: its module object first.
class ModuleEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, 0);
    }
};

[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

const std::map<std::string, std::string> kPackages = {
    {"djpeg", "libjpeg-turbo-progs"}, {"cjpeg", "libjpeg-turbo-progs"}, {"jpegtran", "libjpeg-turbo-progs"},
    {"giftext", "giflib-tools"},      {"convert", "imagemagick"},       {"identify", "imagemagick"},
    {"pamtogif", "netpbm"},           {"pnmtojpeg", "netpbm"},          {"pgmramp", "netpbm"},
    {"ppmpat", "netpbm"},             {"pamdepth", "netpbm"},           {"pnmcat", "netpbm"},
};

} // namespace

MemorySource::MemorySource(Bytes bytes, std::u16string path) : bytes_(std::move(bytes)), path_(std::move(path))
{
    m_size = static_cast<int>(bytes_.size());
}

int MemorySource::Read(void *buffer, int count)
{
    ++reads;
    if (count <= 0 || position_ >= static_cast<int>(bytes_.size()))
        return 0;
    int n = std::min(count, static_cast<int>(bytes_.size()) - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int MemorySource::Seek(int offset, int origin)
{
    long long base = origin == 0 ? 0 : origin == 1 ? position_ : origin == 2 ? static_cast<long long>(bytes_.size()) : -1;
    if (base < 0)
        return -1;
    long long target = base + offset;
    if (target < 0 || target > 0x7FFFFFFF)
        return -1;
    position_ = static_cast<int>(target);
    return 0;
}

Error MakeError(DWORD id, DWORD c1, DWORD c2, DWORD c3)
{
    Error error;
    error.id = id;
    error.codes[0] = c1;
    error.codes[1] = c2;
    error.codes[2] = c3;
    return error;
}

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

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pixread-test-XXXXXX").string();
    char *made = mkdtemp(pattern.data());
    if (!made)
        ADD_FAILURE() << "no temporary folder";
    path_ = pattern;
}

TempFolder::~TempFolder()
{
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
    std::string probe = "command -v " + program + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0)
        return true;
    auto package = kPackages.find(program);
    ADD_FAILURE() << program << " is missing: install the Debian package "
                  << (package != kPackages.end() ? package->second : "that provides it")
                  << " (tools/setup-debian.sh installs every package the tests need)";
    return false;
}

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
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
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
    size_t size = static_cast<size_t>(pnm.width) * pnm.height * pnm.channels;
    if (at + size > bytes.size()) {
        ADD_FAILURE() << "PNM cut short";
        return pnm;
    }
    pnm.pixels.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    return pnm;
}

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
        const PALETTEENTRY &entry = image.m_palette->entries[index];
        colours.pixels.push_back(entry.peRed);
        colours.pixels.push_back(entry.peGreen);
        colours.pixels.push_back(entry.peBlue);
    }
    return colours;
}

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

void LoadAll(const Bytes &bytes, CImgInfo *info, Layers *layers, CSize *size, CRect *crop)
{
    MemorySource source(bytes);
    CImgDecoder2 decoder;
    auto error = Caught([&] { decoder.LoadImages(&source, info, layers->Out(), size, crop); });
    ASSERT_FALSE(error) << Describe(error);
    layers->count = info->m_layerCount;
}

int MaxDifference(const Picture &a, const Picture &b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.channels, b.channels);
    if (a.pixels.size() != b.pixels.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    return worst;
}

} // namespace pixread_test
