// Registry value functions: one typed value read or written per call, named
// by an open key and a value name, or by one value path (subkeys and the value
// name joined by backslashes) under a root. They never raise: readers return
// TRUE or FALSE and the caller sets its default after FALSE (a DWORD or
// binary buffer may have been written over). Readers never create keys; only
// RegWriteBinary and RegWriteString do. Every key a path function opens is
// closed before it returns.
#pragma once

#include "handset/registry.h"
#include "handset/types.h"
#include "platform/classlib/wide_string.h"

// KEY_ALL_ACCESS, no class, no options; NULL when it fails.
HKEY RegOpenKeyAll(LPCWSTR subKey, HKEY root);
HKEY RegCreateKeyAll(LPCWSTR subKey, HKEY root);

// TRUE only for a REG_DWORD of 4 bytes.
BOOL RegQueryDword(HKEY key, LPCWSTR valueName, DWORD *value);
BOOL RegReadDword(LPCWSTR valuePath, DWORD *value, HKEY root);
BOOL RegSetDword(HKEY key, LPCWSTR valueName, DWORD value);

// TRUE only for a REG_BINARY of exactly size bytes.
BOOL RegQueryBinary(HKEY key, LPCWSTR valueName, void *buffer, DWORD size);
BOOL RegReadBinary(LPCWSTR valuePath, void *buffer, DWORD size, HKEY root);
BOOL RegSetBinary(HKEY key, LPCWSTR valueName, const void *data, DWORD size);
BOOL RegWriteBinary(LPCWSTR valuePath, const void *data, DWORD size, HKEY root);

// TRUE only for a REG_SZ that fits; out := defaultText on any failure.
// maxChars 0 sizes the buffer from the value (its size + 16 bytes). The text
// ends at the value's size or an earlier NUL, never past the buffer.
BOOL RegQueryString(HKEY key, LPCWSTR valueName, CWideString &out, int maxChars, LPCWSTR defaultText);
BOOL RegReadString(LPCWSTR valuePath, CWideString &out, int maxChars, LPCWSTR defaultText, HKEY root);
// A REG_SZ of (length + 1) x 2 bytes, the NUL included.
BOOL RegSetString(HKEY key, LPCWSTR valueName, LPCWSTR text);
BOOL RegWriteString(LPCWSTR valuePath, LPCWSTR text, HKEY root);
