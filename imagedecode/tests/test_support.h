// Helpers shared by the engine's tests: in-memory sources, errors caught
// as values, the outside tools that make and check pictures, and the
// pictures a decode hands back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error_ids.h"
#include "handset/types.h"
#include "imagedecode/pixread.h"

namespace pixread_test {

using Bytes = std::vector<BYTE>;

#if !defined(PIXREAD_CAMERA_BUILD)
// A byte source over bytes in memory; path "" unless given. Seeking past
// the end is allowed (reads then give 0), before the start is not.
class MemorySource : public CDataSource2 {
public:
    explicit MemorySource(Bytes bytes, std::u16string path = u"");
    int Read(void *buffer, int count) override;
    int Tell() override { return position_; }
    int Seek(int offset, int origin) override;
    const WCHAR *GetPath() override { return path_.c_str(); }

    int reads = 0;   // calls of Read so far

private:
    Bytes bytes_;
    std::u16string path_;
    int position_ = 0;
};
#endif

// An error as the tests compare it.
struct Error {
    DWORD id = 0;
    DWORD codes[4] = {};
    std::u16string text;
    friend bool operator==(const Error &a, const Error &b)
    {
        return a.id == b.id && a.codes[0] == b.codes[0] && a.codes[1] == b.codes[1] && a.codes[2] == b.codes[2] &&
               a.codes[3] == b.codes[3];
    }
};
Error MakeError(DWORD id, DWORD c1 = 0, DWORD c2 = 0, DWORD c3 = 0);
std::string Describe(const std::optional<Error> &error);

// Runs body inside a TRY: the error it raised, or nothing.
std::optional<Error> Caught(const std::function<void()> &body);

// What body wrote to standard error (file descriptor 2) while it ran.
std::string CapturedStderr(const std::function<void()> &body);

// ---- Files and outside tools -----------------------------------------------

// A fresh folder for one test, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    std::string Path(const std::string &name) const { return path_ + "/" + name; }
    const std::string &Root() const { return path_; }

private:
    std::string path_;
};

Bytes ReadFile(const std::string &path);
void WriteFile(const std::string &path, const Bytes &bytes);

// Runs a shell command; its standard output. A failure (or a missing tool)
// is a test failure whose message names the command, and its output is "".
// The tool's package is named when the program is not installed.
std::string Shell(const std::string &command);
// The program must exist on PATH; a test failure with the package to install
// otherwise (tools/setup-debian.sh installs them all).
bool RequireTool(const std::string &program);

// A binary PPM (P6) or PGM (P5), as djpeg and netpbm write them.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;   // 1 or 3
    Bytes pixels;       // rows without padding
};
Pnm ReadPnm(const Bytes &bytes);

// ---- Decoded pictures --------------------------------------------------------

// A decoded picture without row padding: 1 byte (indices or grey) or 3 bytes
// per pixel (red, green, blue, as the tools write them).
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes pixels;
    friend bool operator==(const Picture &, const Picture &) = default;
};
// The picture's pixels as they are (indices, or B,G,R turned into R,G,B).
Picture PixelsOf(const CImgData &image);
// 1-byte pictures through their palette, as R,G,B.
Picture ColoursOf(const CImgData &image);

// The layers of a LoadImages call, owned: deleted as callers delete them.
class Layers {
public:
    Layers() = default;
    ~Layers() { Reset(); }
    Layers(const Layers &) = delete;
    Layers &operator=(const Layers &) = delete;
    CImgLayer ***Out() { Reset(); return &array_; }
    CImgLayer *operator[](int i) const { return array_[i]; }
    CImgLayer **Array() const { return array_; }
    int count = 0;   // set by the caller from CImgInfo
    void Reset();

private:
    CImgLayer **array_ = nullptr;
};

// Decodes every layer of bytes at its own size (or size and crop), through
// the build's source over memory: the error, or nothing.
std::optional<Error> TryLoad(const Bytes &bytes, CImgInfo *info, Layers *layers, CSize *size = nullptr,
                             CRect *crop = nullptr);
// The same, failing the test on an error.
void LoadAll(const Bytes &bytes, CImgInfo *info, Layers *layers, CSize *size = nullptr, CRect *crop = nullptr);
// The image's description through the build's source over memory.
std::optional<Error> TryInfo(const Bytes &bytes, IMGINFO *info);
// The first layer fitted into size, through the build's source over memory.
std::optional<Error> TryPreview(const Bytes &bytes, CImgData *image, CSize size);

// A netpbm picture as pamtopnm, bmptopnm, wbmptopbm and pngtopam write it:
// PBM (P4), PGM (P5), PPM (P6) or PAM (P7), any maxval; samples as stored.
struct Netpbm {
    int width = 0;
    int height = 0;
    int depth = 0;        // samples per pixel
    int maxval = 0;
    std::string tupleType;
    std::vector<int> samples;   // rows without padding; PBM: 1 is black
    int At(int x, int y, int c) const { return samples[(static_cast<size_t>(y) * width + x) * depth + c]; }
};
Netpbm ReadNetpbm(const Bytes &bytes);

// The nearest-neighbour picture a decode of crop scaled to width x height
// must give, taken from the full decode (source pixel left + x * w / width,
// top + y * h / height).
Picture NearestOracle(const Picture &full, const CRect &crop, int width, int height);

// The largest difference of any channel between two pictures of one size.
int MaxDifference(const Picture &a, const Picture &b);

} // namespace pixread_test
