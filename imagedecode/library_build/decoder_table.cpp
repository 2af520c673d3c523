// Pixread's decoder table. BMP, PNG and WBMP come with their decoders; until
// then those types are refused like the types no build decodes.
#include "imagedecode/decode_error.h"
#include "imagedecode/gif_decoder.h"
#include "imagedecode/img_decoder.h"
#include "imagedecode/jpeg_decoder.h"

CDecoderBase2 *MakeFormatDecoder(int fileType)
{
    const pixread::AllocationSite site{ERRMOD_IMG_DECODER, 39, 102};
    switch (fileType) {
    case FILETYPE_JPEG:
        return pixread::NewDecodeObject<CJpegDecoder2>(site);
    case FILETYPE_GIF:
        return pixread::NewDecodeObject<CGifDecoder2>(site);
    default:
        return nullptr;
    }
}
