// "Pxrelay.dll": a test library that decodes through Pixread, as the viewer
// library does inside the camera program, so that a test program holding
// the camera program's build of the engine can decode through both.
#pragma once

#include "handset/module.h"
#include "handset/types.h"
#include "imagedecode/tests/layer_summary.h"

extern "C" {

// Decodes every layer of size bytes at their own size through Pixread: the
// layer count (at most maxLayers summaries written), or -1 with the error's
// id and codes in error[0..4].
HANDSET_EXPORT int RelayDecode(const BYTE *bytes, DWORD size, LAYERSUMMARY *layers, int maxLayers, DWORD *error);
// The same through Pixread's own file source on a handset path.
HANDSET_EXPORT int RelayDecodePath(const WCHAR *path, LAYERSUMMARY *layers, int maxLayers, DWORD *error);

} // extern "C"

using RelayDecodeFunction = int (*)(const BYTE *, DWORD, LAYERSUMMARY *, int, DWORD *);
using RelayDecodePathFunction = int (*)(const WCHAR *, LAYERSUMMARY *, int, DWORD *);
