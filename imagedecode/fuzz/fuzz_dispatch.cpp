// libFuzzer target: any bytes through the format dispatcher, which picks
// the decoder from them.
#include "imagedecode/fuzz/fuzz_entry.h"
#include "imagedecode/img_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    CImgDecoder2 decoder;
    pixread_fuzz::RunSequence(decoder, bytes, size);
    return 0;
}
