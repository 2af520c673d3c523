// The camera program's source manager: libjpeg gets all the data from the
// source's position to its end in one piece. There is nothing to refill, so
// running out is libjpeg's read error at once.
#include "imagedecode/jpeg_source.h"

#include <jerror.h>

#include "imagedecode/decode_error.h"

namespace pixread {

namespace {

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_FILE_READ);
    return FALSE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr *manager = cinfo->src;
    if (static_cast<unsigned long>(count) > manager->bytes_in_buffer)
        FillInputBuffer(cinfo);
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<std::size_t>(count);
}

} // namespace

void InstallJpegSource(j_decompress_ptr cinfo, DecodeSource *source)
{
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    auto *manager = static_cast<jpeg_source_mgr *>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    DWORD length = source->GetSize() - source->GetPosition();
    manager->next_input_byte = source->GetBuffer(length);
    manager->bytes_in_buffer = length;
    manager->init_source = &InitSource;
    manager->fill_input_buffer = &FillInputBuffer;
    manager->skip_input_data = &SkipInputData;
    manager->resync_to_restart = &jpeg_resync_to_restart;
    manager->term_source = &TermSource;
    cinfo->src = manager;
}

} // namespace pixread
