// The camera program's build: decoders read through the foundation's
// CDataSource family (a mapped file, a memory block).
#pragma once

#include "foundation/data_source.h"

using DecodeSource = CDataSource;
