// Path and file-name functions over handset paths: a trailing backslash, the
// find data of a path, the name, title, folder and extension of a path, the
// check of a user-typed file name, splitting a text into tokens and picking a
// field of a separated list. They hold no state and run on any thread.
//
// Cutting a path, backslash, slash and colon all count as separators (only
// backslash for CopyAfterLastBackslash). Each cutting function has a string
// form and a buffer form (Raw) that writes at most size - 1 characters and a
// NUL (size 0 writes nothing). Only ValidateFileName reports errors, through
// its optional error object; nothing here raises, except that GetField's
// working buffer comes from the module's allocation (46040 when memory runs out).
#pragma once

#include "handset/fs.h"
#include "handset/types.h"
#include "platform/classlib/string_array.h"
#include "platform/classlib/wide_string.h"

class CYxException;

// out = path with a trailing backslash: a path of 0 or 1 character stays as
// it is; a bare server name ("\\server") gets one; otherwise one is added
// unless the path ends in one.
void AddBackslash(LPCWSTR path, CWideString &out);
// buffer has room for the path's length + 2 characters.
void AddBackslashRaw(LPCWSTR path, LPWSTR buffer);

// TRUE when the path exists (a path with wild cards: when anything matches),
// with its find data in out when out is given. "\" answers without a search.
BOOL GetFindData(LPCWSTR path, WIN32_FIND_DATAW *out);

// The text after the last separator; the whole path when there is none.
void GetPathFileName(CWideString &out, LPCWSTR path);
void GetPathFileNameRaw(LPWSTR buffer, LPCWSTR path, int size);
// The file name without its extension: the last '.' of the whole path cuts
// only when it lies after the file name's first character.
void GetPathFileTitle(CWideString &out, LPCWSTR path);
void GetPathFileTitleRaw(LPWSTR buffer, LPCWSTR path, int size);
// The text before the last separator, followed by it unless noSeparator; the
// whole path when there is none.
void GetPathFolder(CWideString &out, LPCWSTR path, BOOL noSeparator);
void GetPathFolderRaw(LPWSTR buffer, LPCWSTR path, BOOL noSeparator, int size);
// The text after the last '.' of the whole path (separators disregarded); the
// whole path when it holds no '.'.
void GetPathExtension(CWideString &out, LPCWSTR path);
void GetPathExtensionRaw(LPWSTR buffer, LPCWSTR path, int size);

// Copies the part after the last backslash (the whole path when none), with
// its NUL, when it is shorter than size: 0. -1 for a NULL or empty path or a
// part that does not fit (then nothing is written).
int CopyAfterLastBackslash(LPCWSTR path, LPWSTR buffer, WORD size);

// TRUE when name may be used as a file name (in folder, when given). On
// FALSE, error (when given) is set to 46032 (empty or starting with '.'),
// 46031 (too long) or 46030 (an invalid character: \ / : * ? " < > | and the
// extra ones), with the codes 100, 2100, 10, 0. Never raises.
BOOL ValidateFileName(LPCWSTR name, LPCWSTR folder, LPCWSTR extraInvalid, CYxException *error);

// Appends the tokens of text between runs of delimiters (empty tokens never
// appear); trim removes white space around each token (a token it empties is
// still appended). out is not emptied first.
void SplitString(LPCWSTR text, CWideStringArray &out, CWideString delimiters, BOOL trim);

// The field at index of a separated list (empty fields count); FALSE, out
// unchanged, when the list has fewer fields. A field of any length is
// returned whole.
BOOL GetField(LPCWSTR text, int index, CWideString &out, WCHAR separator);
