/*
 * Decodes a picture from bytes or from a path and reduces it to plain numbers, so that no layer
 * object has to cross the library's boundary. Both entry points pass a loading lambda to Decode,
 * which summarises the layers, deletes them and turns a caught exception into five codes.
 */
#include "imagedecode/tests/relay/pixread_relay.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "imagedecode/pixread.h"
#include "imagedecode/tests/bytes_source.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleInit(instance, instance, 0, 1);
    return TRUE;
}

namespace {

using pixread_test::BytesSource;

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
            // Layers past maxLayers get no summary but are still deleted and counted: 5 layers
            // with maxLayers 3 fill 3 summaries and return 5.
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
        // The exception may come after count was set, so -1 is put back.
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
