// The byte-reader layer: the only way decoders and the engine touch their
// source. Each build gives the same calls:
//   TakeBytes    the next n bytes; Pixread's build copies them into the
//                caller's scratch buffer and may give fewer at the end, the
//                camera program's build points into the data and raises
//                46023 past the end;
//   TakeAvailable up to n bytes, fewer at the end, in both builds: for look
//                aheads and scans that stop at the end of the data;
//   SkipBytes    moves on n bytes, FALSE (and at the end) when fewer remain;
//   SeekTo       moves to a 64-bit position: FALSE beyond the data in
//                Pixread's build, 46023 in the camera program's;
//   SeekSource, SourcePosition, SourceSize, SourcePath;
//   kTakeCopies  whether TakeBytes needs the caller's scratch buffer.
#pragma once

#if defined(PIXREAD_CAMERA_BUILD)
#include "imagedecode/camera_build/byte_reader.h"
#else
#include "imagedecode/library_build/byte_reader.h"
#endif
