// What the fuzz targets share: the sequence, and the module object that the
// engine's TRY chain needs, set up once before the first input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/module_object.h"
#include "handset/module.h"
#include "imagedecode/fuzz/fuzz_sequence.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ModuleInit(instance, instance, 0);
    return 0;
}
