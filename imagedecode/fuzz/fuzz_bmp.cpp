// libFuzzer target: any bytes through the BMP decoder.
#include "imagedecode/fuzz/fuzz_entry.h"
#include "imagedecode/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    CBmpDecoder2 decoder;
    pixread_fuzz::RunSequence(decoder, bytes, size);
    return 0;
}
