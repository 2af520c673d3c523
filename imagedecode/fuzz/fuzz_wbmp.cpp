// libFuzzer target: any bytes through the WBMP decoder.
#include "imagedecode/fuzz/fuzz_entry.h"
#include "imagedecode/wbmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    CWbmpDecoder2 decoder;
    pixread_fuzz::RunSequence(decoder, bytes, size);
    return 0;
}
