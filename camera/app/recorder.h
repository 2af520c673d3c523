// The recorder as the main window sees it: only the clip's frame count.
// The recording engine brings the class itself; until then the program
// links the pending body (pending_bodies.cpp).
#pragma once

#include "handset/types.h"

class CRecorder {
public:
    // The writer's video records made, 0 without a writer.
    DWORD GetFrameCount();
};
