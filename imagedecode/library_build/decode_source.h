// Pixread's build: decoders read through CDataSource2.
#pragma once

#include "imagedecode/data_source2.h"

using DecodeSource = CDataSource2;
