// libFuzzer target: any bytes through the GIF decoder.
#include "imagedecode/fuzz/fuzz_entry.h"
#include "imagedecode/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    CGifDecoder2 decoder;
    pixread_fuzz::RunSequence(decoder, bytes, size);
    return 0;
}
