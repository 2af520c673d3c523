// Files, folders, searches, memory-mapped files and free space on the device.
// Paths are handset paths: rooted at "\", "\"-separated, case-insensitive and
// case-preserving, at most MAX_PATH characters with the terminator.
// Sharing is checked within a process only; between programs nothing is checked.
#pragma once

#include "handset/errors.h"
#include "handset/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_INROM 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u

// Overlapped I/O is not offered; the parameter must be NULL.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED *;

// The handset's search record (object id always 0).
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW *;
static_assert(sizeof(WIN32_FIND_DATAW) == 560);
static_assert(offsetof(WIN32_FIND_DATAW, ftCreationTime) == 4);
static_assert(offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, dwOID) == 36);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 40);

// Access GENERIC_READ, GENERIC_WRITE, both or 0; share 0, FILE_SHARE_READ,
// FILE_SHARE_WRITE or both; the five dispositions; attributes of 0xA7 or
// FILE_ATTRIBUTE_NORMAL with FILE_FLAG_RANDOM_ACCESS / FILE_FLAG_WRITE_THROUGH;
// no template. Stream-driver names ("CAM1:") open the driver.
HANDSET_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                               LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                               DWORD flagsAndAttributes, HANDLE templateFile);
// Synchronous only (overlapped NULL); TRUE with 0 bytes at the end of the file.
HANDSET_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                          LPOVERLAPPED overlapped);
// Synchronous only; the bytes are in the host file when the call returns.
HANDSET_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                           LPOVERLAPPED overlapped);
// FILE_BEGIN, FILE_CURRENT, FILE_END, with or without the high part.
HANDSET_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG *distanceHigh, DWORD moveMethod);
HANDSET_API BOOL SetEndOfFile(HANDLE file);
// Durable: the host file is synced.
HANDSET_API BOOL FlushFileBuffers(HANDLE file);
HANDSET_API DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
// Times on the device clock; the last access is the last write.
HANDSET_API BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                             LPFILETIME lastWriteTime);

HANDSET_API DWORD GetFileAttributesW(LPCWSTR fileName);
// READONLY, HIDDEN, SYSTEM, ARCHIVE, TEMPORARY or NORMAL; INROM and DIRECTORY cannot change.
HANDSET_API BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes);
HANDSET_API BOOL DeleteFileW(LPCWSTR fileName);
// Files and folders, also between main memory and the card.
HANDSET_API BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
// Written under a temporary name and renamed into place.
HANDSET_API BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// Security attributes are accepted and have no effect.
HANDSET_API BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
HANDSET_API BOOL RemoveDirectoryW(LPCWSTR pathName);

// '*' and '?' in the last part; entries by name without regard to case.
HANDSET_API HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
HANDSET_API BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
HANDSET_API BOOL FindClose(HANDLE findFile);

// The volume of the path: main memory or the storage card; NULL is "\".
HANDSET_API BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                                     PULARGE_INTEGER totalNumberOfBytes,
                                     PULARGE_INTEGER totalNumberOfFreeBytes);

// As CreateFileW; the handle may be passed to CreateFileMappingW.
HANDSET_API HANDLE CreateFileForMappingW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                         LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                                         DWORD flagsAndAttributes, HANDLE templateFile);
// PAGE_READONLY of the whole file (sizes 0 and 0), unnamed, no security attributes.
HANDSET_API HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                      DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
// FILE_MAP_READ of the whole mapping (offset 0, length 0). The view stays
// valid after the mapping and file handles are closed, until UnmapViewOfFile.
HANDSET_API LPVOID MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh,
                                 DWORD fileOffsetLow, DWORD numberOfBytesToMap);
HANDSET_API BOOL UnmapViewOfFile(LPCVOID baseAddress);
