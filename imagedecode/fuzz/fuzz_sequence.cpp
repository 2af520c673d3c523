/*
 * Drives one decoder over one input as a caller would: describes the picture, describes its
 * layers, then decodes it several ways. Each decoder call runs inside Try, so an error ends only
 * that step and adds one to the count. The descriptions come first because their sizes decide
 * whether decoding is attempted at all. The source is rewound before every later step, and decoded
 * layers are freed after each load.
 */
#include "imagedecode/fuzz/fuzz_sequence.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/memory_source.h"
#include "foundation/try_chain.h"
#include "imagedecode/pixread.h"

namespace pixread_fuzz {

namespace {

// The bytes as a source of their own (no path): the build's kind of source.
#if defined(PIXREAD_CAMERA_BUILD)
class BytesSource : public CMemorySource {
public:
    BytesSource(const std::uint8_t *bytes, std::size_t size)
    {
        if (size > 0)
            Attach(bytes, static_cast<DWORD>(std::min<std::size_t>(size, 0xFFFFFFFF)));
    }
    ~BytesSource() override { Reset(); }
    void Rewind() { Seek(0, 0); }
};
#else
class BytesSource : public CDataSource2 {
public:
    BytesSource(const std::uint8_t *bytes, std::size_t size) : bytes_(bytes)
    {
        // m_size is an int, so a larger input is cut at INT_MAX.
        m_size = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    }
    int Read(void *buffer, int count) override
    {
        if (count <= 0 || position_ >= m_size)
            return 0;
        const int n = std::min(count, m_size - position_);
        std::memcpy(buffer, bytes_ + position_, static_cast<std::size_t>(n));
        position_ += n;
        return n;
    }
    int Tell() override { return position_; }
    int Seek(int offset, int origin) override
    {
        // An unknown origin gives base -1 and fails. The sum is 64-bit and cannot wrap. A target
        // past the end is allowed; Read then gives 0. With 10 bytes, Seek(-4, 2) lands on 6.
        const long long base = origin == 0 ? 0 : origin == 1 ? position_ : origin == 2 ? m_size : -1;
        const long long target = base + offset;
        if (base < 0 || target < 0 || target > INT_MAX)
            return -1;
        position_ = static_cast<int>(target);
        return 0;
    }
    const WCHAR *GetPath() override { return u""; }
    void Rewind() { Seek(0, 0); }

private:
    const std::uint8_t *bytes_;
    int position_ = 0;
};
#endif

template <class Step>
bool Try(Step step)
{
    bool failed = false;
    YX_TRY {
        step();
    } YX_CATCH(e) {
        failed = true;
    } YX_END_TRY
    return failed;
}

void FreeLayers(CImgLayer **layers, int count)
{
    if (!layers)
        return;
    for (int i = 0; i < count; ++i)
        delete layers[i];
    delete[] layers;
}

} // namespace

int RunSequence(CDecoderBase2 &decoder, const std::uint8_t *bytes, std::size_t size)
{
    BytesSource source(bytes, size);
    int errors = 0;
    IMGINFO info;
    // Without a description there are no sizes to bound the decode, so a failure here ends the
    // sequence with 1.
    if (Try([&] { decoder.GetImageInfo(&source, &info); }))
        return 1;
    std::int64_t largest = std::int64_t{info.size.cx} * info.size.cy;
    const int layers = std::min(info.layerCount, kLayerCap);
    for (int i = 0; i < layers; ++i) {
        IMGLAYER layer;
        source.Rewind();
        errors += Try([&] { decoder.GetImageLayerInfo(&source, &layer, i); });
        // A layer may claim more pixels than the picture, so the cap is held against the largest
        // of them.
        largest = std::max(largest, std::int64_t{layer.layerRect.Width()} * layer.layerRect.Height());
    }
    if (largest > kPixelCap || info.layerCount > kLayerCap)
        return errors;

    CImgInfo imgInfo;
    CImgLayer **decoded = nullptr;
    source.Rewind();
    errors += Try([&] { decoder.LoadImages(&source, &imgInfo, &decoded, nullptr, nullptr); });
    FreeLayers(decoded, imgInfo.m_layerCount);

    // A third of the image, from a crop at its middle.
    CSize third(std::max(1, info.size.cx / 3), std::max(1, info.size.cy / 3));
    // For 100x60 the crop runs from (25, 15) to (80, 48) and is scaled to 33x20.
    CRect middle(info.size.cx / 4, info.size.cy / 4, info.size.cx - info.size.cx / 5, info.size.cy - info.size.cy / 5);
    // Null again, or a load that fails before setting it would have the previous layers freed
    // twice.
    decoded = nullptr;
    source.Rewind();
    errors += Try([&] { decoder.LoadImages(&source, &imgInfo, &decoded, &third, &middle); });
    FreeLayers(decoded, imgInfo.m_layerCount);

    decoded = nullptr;
    source.Rewind();
    errors += Try([&] { decoder.LoadImages(&source, &imgInfo, &decoded, 37); });
    FreeLayers(decoded, imgInfo.m_layerCount);

    CImgData preview;
    source.Rewind();
    errors += Try([&] { decoder.LoadPreview(&source, &preview, CSize(64, 48)); });
    return errors;
}

} // namespace pixread_fuzz
