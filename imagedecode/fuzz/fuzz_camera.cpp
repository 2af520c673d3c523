// libFuzzer target: any bytes through the camera program's build of the
// format dispatcher, read from a memory block as its resources are.
#include "imagedecode/fuzz/fuzz_entry.h"
#include "imagedecode/img_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    CImgDecoder2 decoder;
    pixread_fuzz::RunSequence(decoder, bytes, size);
    return 0;
}
