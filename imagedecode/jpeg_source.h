// The JPEG decoder's source manager, the build's bridge from the byte
// source to libjpeg. Pixread's build feeds libjpeg 4096 bytes at a time from
// the source's position; the camera program's build hands it the rest of the
// data in one piece. Either way reading starts where the source stands, and
// running out of data is libjpeg's read error (JERR_FILE_READ).
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "imagedecode/decode_source.h"

namespace pixread {

// Installs the source manager on cinfo, made in libjpeg's permanent pool (its
// error exit when that fails). Call it under the decoder's error landing.
void InstallJpegSource(j_decompress_ptr cinfo, DecodeSource *source);

} // namespace pixread
