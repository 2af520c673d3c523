// Pixread's decoder table: BMP, JPEG, GIF, PNG and WBMP.
#include "imagedecode/bmp_decoder.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/gif_decoder.h"
#include "imagedecode/img_decoder.h"
#include "imagedecode/jpeg_decoder.h"
#include "imagedecode/png_decoder.h"
#include "imagedecode/wbmp_decoder.h"

CDecoderBase2 *MakeFormatDecoder(int fileType)
{
    const pixread::AllocationSite site{ERRMOD_IMG_DECODER, 39, 102};
    switch (fileType) {
    case FILETYPE_BMP:
        return pixread::NewDecodeObject<CBmpDecoder2>(site);
    case FILETYPE_JPEG:
        return pixread::NewDecodeObject<CJpegDecoder2>(site);
    case FILETYPE_GIF:
        return pixread::NewDecodeObject<CGifDecoder2>(site);
    case FILETYPE_PNG:
        return pixread::NewDecodeObject<CPngDecoder2>(site);
    case FILETYPE_WBMP:
        return pixread::NewDecodeObject<CWbmpDecoder2>(site);
    default:
        return nullptr;
    }
}
