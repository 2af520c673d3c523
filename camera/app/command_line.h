// The program's command line and the hand-over between two instances: a
// second start parses its line and hands the code (and argument) to the
// running instance's main window by WM_COPYDATA.
#pragma once

#include "handset/types.h"
#include "platform/classlib/wide_string.h"

// Codes of a command line; the same numbers travel as dwData of the hand-over.
constexpr LONG COMMAND_NONE = -1;               // empty line: nothing asked
constexpr LONG COMMAND_PHOTO = 0;               // "/i" (and a line without a switch)
constexpr LONG COMMAND_VIDEO = 1;               // "/v"
constexpr LONG COMMAND_FRAME_PHOTO = 3;         // "/t"
constexpr LONG COMMAND_FIXED_PHOTO = 5;         // "/p"
constexpr LONG COMMAND_MESSAGING_VIDEO = 6;     // "/m"
constexpr LONG COMMAND_REMOTE_SHUTTER = 255;    // "/c": take the picture or stop the clip now

// dwData of a hand-over whose lpData is a raw command line the receiver parses.
constexpr ULONG_PTR HANDOVER_COMMAND_LINE = 204;
// Posted by the main window to itself once a hand-over is stored.
constexpr UINT WM_HANDOVER = 1229;
// The longest raw command line a receiver parses, in characters.
constexpr DWORD HANDOVER_MAX_CHARS = 260;

// The code of the first switch found anywhere in text ("/i" "-i" "/v" "-v"
// "/m" "-m" "/p" "-p" "/t" "-t" "/c" "-c", in this order, case-sensitive).
// argument: the text after its first two characters when a switch was found,
// else the whole text, trimmed of blanks and then of double quotes at both
// ends. An empty (or NULL) text gives COMMAND_NONE and leaves argument alone.
LONG ParseCommandLine(LPCWSTR text, CWideString &argument);
