#include "imagedecode/tests/relay/pixread_relay.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "imagedecode/pixread.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleInit(instance, instance, 0, 1);
    return TRUE;
}

namespace {

class BytesSource : public CDataSource2 {
public:
    BytesSource(const BYTE *bytes, DWORD size) : bytes_(bytes) { m_size = static_cast<int>(std::min<DWORD>(size, INT_MAX)); }
    int Read(void *buffer, int count) override
    {
        const int n = std::max(0, std::min(count, m_size - position_));
        std::memcpy(buffer, bytes_ + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int Tell() override { return position_; }
    int Seek(int offset, int origin) override
    {
        const long long base = origin == 0 ? 0 : origin == 1 ? position_ : origin == 2 ? m_size : -1;
        if (base < 0 || base + offset < 0 || base + offset > INT_MAX)
            return -1;
        position_ = static_cast<int>(base + offset);
        return 0;
    }
    const WCHAR *GetPath() override { return u""; }

private:
    const BYTE *bytes_;
    int position_ = 0;
};

template <class Load>
int Decode(Load load, LAYERSUMMARY *summaries, int maxLayers, DWORD *error)
{
    CImgDecoder2 decoder;
    CImgInfo info;
    CImgLayer **layers = nullptr;
    int count = -1;
    YX_TRY {
        load(decoder, info, &layers);
        count = info.m_layerCount;
        for (int i = 0; i < count; ++i) {
            if (i < maxLayers)
                summaries[i] = pixread_test::Summarise(layers[i]->m_image);
            delete layers[i];
        }
        delete[] layers;
    } YX_CATCH(e) {
        error[0] = e->GetMessageId();
        error[1] = e->code1;
        error[2] = e->code2;
        error[3] = e->code3;
        error[4] = e->GetCode4();
        count = -1;
    } YX_END_TRY
    return count;
}

} // namespace

int RelayDecode(const BYTE *bytes, DWORD size, LAYERSUMMARY *summaries, int maxLayers, DWORD *error)
{
    BytesSource source(bytes, size);
    return Decode([&](CImgDecoder2 &decoder, CImgInfo &info, CImgLayer ***layers) {
        decoder.LoadImages(&source, &info, layers, nullptr, nullptr);
    }, summaries, maxLayers, error);
}

int RelayDecodePath(const WCHAR *path, LAYERSUMMARY *summaries, int maxLayers, DWORD *error)
{
    return Decode([&](CImgDecoder2 &decoder, CImgInfo &info, CImgLayer ***layers) {
        decoder.LoadImages(path, &info, layers, nullptr, nullptr);
    }, summaries, maxLayers, error);
}
