// Pixread's file source for the path forms: CFileDataSource2 over QelFSrc.
#include "imagedecode/decode_error.h"
#include "imagedecode/decoder_base.h"
#include "imagedecode/file_data_source2.h"

void CDecoderBase2::CreateFileDataSource(const WCHAR *path, DecodeSource **out)
{
    *out = nullptr;
    CFileDataSource2 *source = pixread::NewDecodeObject<CFileDataSource2>({0, 0, 0});
    *out = source;
    DECODE_TRY {
        source->Open(path);
    } DECODE_CATCH(e) {
        delete source;
        *out = nullptr;
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
}
