// libFuzzer target: any bytes through the PNG decoder.
#include "imagedecode/fuzz/fuzz_entry.h"
#include "imagedecode/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    CPngDecoder2 decoder;
    pixread_fuzz::RunSequence(decoder, bytes, size);
    return 0;
}
