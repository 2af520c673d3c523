// Numbered file names: an optional prefix and "_", the counter zero-padded to
// `digits` digits, and an extension by index.
#pragma once

#include "handset/types.h"
#include "platform/classlib/wide_string.h"

// Extension indexes.
constexpr int EXT_BMP = 0;
constexpr int EXT_JPG = 1;
constexpr int EXT_GIF = 2;
constexpr int EXT_AVI = 3;
constexpr int EXT_MP4 = 4;
constexpr int EXT_3GP = 5;
constexpr int EXT_COUNT = 6;

// The digits of every numbered name.
constexpr int FILE_NUMBER_DIGITS = 5;

// The names of every capture while CF_SAME_NAME is set.
#define SAME_NAME_PHOTO u"WildShot.jpg"
#define SAME_NAME_CLIP u"WildShot.mp4"

// The extension of an index (".jpg"), or NULL outside 0-5.
LPCWSTR FileExtension(int extension);

// name := the first name not present in folder, counting from *counter up to
// 10^digits - 1, then from 1 up to where the count began; *counter := the
// number used. An empty name (FALSE) when none is free, when the extension
// index is unknown, or when folder + "\" + name would pass 259 characters.
BOOL MakeUniqueFileName(CWideString &name, LPCWSTR folder, LPCWSTR prefix, int extension, DWORD *counter,
                        int digits);
