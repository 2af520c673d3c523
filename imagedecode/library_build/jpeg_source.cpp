// Pixread's source manager: a 4096-byte buffer refilled from the source.
#include "imagedecode/jpeg_source.h"

#include <jerror.h>

#include "imagedecode/byte_reader.h"
#include "imagedecode/decode_error.h"

namespace pixread {

namespace {

constexpr int kBufferBytes = 4096;

struct SourceManager {
    jpeg_source_mgr pub;   // first: libjpeg sees only this part
    DecodeSource *source;
    JOCTET *buffer;
};

SourceManager *Manager(j_decompress_ptr cinfo) { return reinterpret_cast<SourceManager *>(cinfo->src); }

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

// The bytes from the source, or libjpeg's read error when none comes: no
// end-of-image marker is made up. An error raised by a caller's own source
// stays on this side of libjpeg and becomes the same read error.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    SourceManager *manager = Manager(cinfo);
    int got = 0;
    const BYTE *bytes = nullptr;
    bool failed = false;
    try {
        DECODE_TRY {
            bytes = TakeBytes(manager->source, manager->buffer, kBufferBytes, &got);
        } DECODE_CATCH(e) {
            failed = true;
        } DECODE_END_TRY
    } catch (...) {
        failed = true;
    }
    if (failed || got <= 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    manager->pub.next_input_byte = bytes;
    manager->pub.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    SourceManager *manager = Manager(cinfo);
    while (count > static_cast<long>(manager->pub.bytes_in_buffer)) {
        count -= static_cast<long>(manager->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    manager->pub.next_input_byte += count;
    manager->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

} // namespace

void InstallJpegSource(j_decompress_ptr cinfo, DecodeSource *source)
{
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    auto *manager = static_cast<SourceManager *>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(SourceManager)));
    manager->buffer = static_cast<JOCTET *>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, kBufferBytes));
    manager->source = source;
    manager->pub.init_source = &InitSource;
    manager->pub.fill_input_buffer = &FillInputBuffer;
    manager->pub.skip_input_data = &SkipInputData;
    manager->pub.resync_to_restart = &jpeg_resync_to_restart;
    manager->pub.term_source = &TermSource;
    manager->pub.next_input_byte = nullptr;
    manager->pub.bytes_in_buffer = 0;
    cinfo->src = &manager->pub;
}

} // namespace pixread
