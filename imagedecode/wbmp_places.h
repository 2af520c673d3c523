// The WBMP decoder's error places, which differ between the two builds.
#pragma once

#if defined(PIXREAD_CAMERA_BUILD)
#include "imagedecode/camera_build/wbmp_places.h"
#else
#include "imagedecode/library_build/wbmp_places.h"
#endif
