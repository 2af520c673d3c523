// The descriptor the resource compiler emits into every module; hidden, so
// each module sees its own.
#pragma once

#include "handset/module.h"

extern const handset::module::ModuleDescriptor handset_module_descriptor __attribute__((visibility("hidden")));
