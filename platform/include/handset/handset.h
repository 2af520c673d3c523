// The handset's programming interface as the layer offers it: one include for
// the system's code. Each area has its own header; those that exist are here.
#pragma once

#include "handset/types.h"
#include "handset/errors.h"
#include "handset/diag.h"

#if __has_include("handset/text.h")
#include "handset/text.h"        // wide strings, formatting, UTF conversion
#endif
#if __has_include("handset/kernel.h")
#include "handset/kernel.h"      // last error, handles, threads, sync, clock, TLS, memory
#endif
#if __has_include("handset/module.h")
#include "handset/module.h"      // modules, libraries, resources, program entry
#endif
#if __has_include("handset/fs.h")
#include "handset/fs.h"          // files, searches, mappings, free space
#endif
#if __has_include("handset/registry.h")
#include "handset/registry.h"    // the registry
#endif
#if __has_include("handset/device.h")
#include "handset/device.h"      // the device root and its settings
#endif
#if __has_include("handset/devio.h")
#include "handset/devio.h"       // stream drivers and DeviceIoControl
#endif
#if __has_include("handset/gdi.h")
#include "handset/gdi.h"         // drawing
#endif
#if __has_include("handset/user.h")
#include "handset/user.h"        // windows, messages, timers, keys, message boxes
#endif
#if __has_include("handset/services.h")
#include "handset/services.h"    // power, memory, sounds, beeps, processes
#endif
#if __has_include("handset/menus.h")
#include "handset/menus.h"       // menus and resources' menu templates
#endif
#if __has_include("handset/dialogs.h")
#include "handset/dialogs.h"     // dialogs and controls
#endif
#if __has_include("handset/shell.h")
#include "handset/shell.h"       // soft-key bars, shell services
#endif
#if __has_include("handset/gx.h")
#include "handset/gx.h"          // the Game API
#endif
#if __has_include("handset/audio.h")
#include "handset/audio.h"       // wave input and output
#endif
