// Base types of the handset platform: the sizes and names that the system's
// code was written against. WCHAR is UTF-16 as on the handset; handle-like and
// message-parameter types are pointer-sized; DWORD, UINT, LONG, BOOL are 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

// Exported by the platform library; everything else there is hidden.
#define HANDSET_API __attribute__((visibility("default")))

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using SHORT = std::int16_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using WCHAR = char16_t;
using TCHAR = char16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LCID = DWORD;
using LANGID = WORD;

using LPVOID = void *;
using LPCVOID = const void *;
using PVOID = void *;
using LPBYTE = BYTE *;
using LPDWORD = DWORD *;
using LPLONG = LONG *;
using LPBOOL = BOOL *;
using LPSTR = char *;
using LPCSTR = const char *;
using LPWSTR = WCHAR *;
using LPCWSTR = const WCHAR *;
using LPTSTR = WCHAR *;
using LPCTSTR = const WCHAR *;

// BOOL is a 32-bit integer, so it can hold non-zero values other than 1; test against FALSE rather
// than for equality with TRUE.
#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL nullptr
#endif

// Handles: opaque pointer-sized values. Distinct tag types keep them apart
// at compile time as the handset's strict declarations do.
#define HANDSET_DECLARE_HANDLE(name) \
    struct name##__ { int unused; };  \
    using name = name##__ *
using HANDLE = void *;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
HANDSET_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
HANDSET_DECLARE_HANDLE(HWND);
// HGDIOBJ below is a plain void *, so a typed handle such as HPEN converts to it silently, but
// turning it back needs a cast that nothing checks.
HANDSET_DECLARE_HANDLE(HMENU);
HANDSET_DECLARE_HANDLE(HDC);
HANDSET_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
HANDSET_DECLARE_HANDLE(HKEY);
HANDSET_DECLARE_HANDLE(HRSRC);
HANDSET_DECLARE_HANDLE(HBITMAP);
HANDSET_DECLARE_HANDLE(HBRUSH);
HANDSET_DECLARE_HANDLE(HPEN);
HANDSET_DECLARE_HANDLE(HFONT);
HANDSET_DECLARE_HANDLE(HPALETTE);
HANDSET_DECLARE_HANDLE(HRGN);
using HGDIOBJ = void *;
using PHKEY = HKEY *;

// All bits set, so it is not null: a plain null test lets this value through.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

// The halves come out unsigned: a coordinate of -5 packed in the low word reads as 65531 until it
// is cast to SHORT.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFF))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xFF))
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// Each half is cut to 16 bits first, so a negative low part cannot spill into the high one.
// MAKELONG(0x5678, 0x1234) gives 0x12345678.
#define MAKELONG(a, b) (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The step through DWORD stops sign extension on 64-bit hosts: a high word of 0x8000 makes
// MAKELONG negative, yet the upper 32 bits here stay zero.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))

// Red takes the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412. Components are cut to 8 bits, so
// 256 becomes 0.
#define RGB(r, g, b) (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>(static_cast<WORD>(c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

// True for a pointer value below 65536, which carries a number instead of text. Test it before
// reading through a name pointer that may come from MAKEINTRESOURCEW.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define S_OK 0
#define S_FALSE 1
// The cast turns the set top bit into a negative HRESULT, the sign that SUCCEEDED and FAILED test;
// S_FALSE is positive and so counts as success.
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPPOINT = POINT *;
using LPSIZE = SIZE *;
using LPRECT = RECT *;
using LPCRECT = const RECT *;
// Holds only while LONG is four bytes; the host's own long may be eight.
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
// The day of the week sits between month and day, so a positional initialiser must include it.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPFILETIME = FILETIME *;
using LPSYSTEMTIME = SYSTEMTIME *;
static_assert(sizeof(FILETIME) == 8 && sizeof(SYSTEMTIME) == 16);

// The halves match QuadPart only on a little-endian host. HighPart carries the sign: -1 reads as
// LowPart 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
// Both halves are unsigned here: 0x140000000 splits into HighPart 1 and LowPart 0x40000000.
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER *;
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

// The size varies with the pointer width, and 64-bit hosts add padding, so take it from sizeof.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES *;
