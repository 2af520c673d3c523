// What callers of Pixread include: the decoders they instantiate, the byte
// source they may derive from, and the image buffers the decodes fill. The
// buffer classes are compiled into each caller (target imgbuffers).
#pragma once

#include "imagedecode/data_source2.h"
#include "imagedecode/decoder_base.h"
#include "imagedecode/fit_size.h"
#include "imagedecode/img_data.h"
#include "imagedecode/img_decoder.h"
#include "imagedecode/img_info.h"
#include "imagedecode/img_layer.h"
#include "imagedecode/img_records.h"
