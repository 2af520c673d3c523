// The module's own allocation, which never returns null: a failure raises
// this module's static out-of-memory error (46040), which needs no
// allocation and is never freed. The class library and the error objects
// allocate through it; the program's global operator new raises the same
// object.
#pragma once

#include <cstddef>

class CYxException;

void *ModuleAllocate(std::size_t bytes);
void ModuleFree(void *block);   // null allowed

// This module's out-of-memory error: built on first use without allocating,
// its text built once, its auto-delete flag cleared.
CYxException &ModuleOutOfMemoryError();
[[noreturn]] void RaiseOutOfMemory();
// ModuleInit's part: the text again, from the module's own resources, in case
// an allocation before ModuleInit built it.
void RefreshOutOfMemoryText();
