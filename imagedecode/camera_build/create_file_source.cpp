// The camera program's file source for the path forms: a mapped file.
#include "foundation/mapped_file_source.h"
#include "imagedecode/decode_error.h"
#include "imagedecode/decoder_base.h"

void CDecoderBase2::CreateFileDataSource(const WCHAR *path, DecodeSource **out)
{
    *out = nullptr;
    CMappedFileSource *source = pixread::NewDecodeObject<CMappedFileSource>({0, 0, 0});
    *out = source;
    DECODE_TRY {
        source->Open(path);
    } DECODE_CATCH(e) {
        delete source;
        *out = nullptr;
        pixread::PassOnDecodeError();
    } DECODE_END_TRY
}
