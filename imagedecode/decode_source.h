// The engine is one code base with two builds, chosen at compile time. This
// library's build reads through CDataSource2; the camera program's build
// (PIXREAD_CAMERA_BUILD) reads through the foundation's CDataSource family.
// DecodeSource names the build's source class in every signature.
#pragma once

#if defined(PIXREAD_CAMERA_BUILD)
#include "imagedecode/camera_build/decode_source.h"
#else
#include "imagedecode/library_build/decode_source.h"
#endif
