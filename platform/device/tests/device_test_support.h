// Small helpers for the tests of the device, its files and its registry.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "handset/handset.h"
#include "handset/test/device.h"

namespace handset::testing {

// Writes a whole file through the handset's calls; false on any failure.
inline bool PutFile(const WCHAR *path, const std::string &content, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    return CloseHandle(file) && ok && written == content.size();
}

// The whole file read through the handset's calls, or "<error N>".
inline std::string GetFile(const WCHAR *path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<error " + std::to_string(GetLastError()) + ">";
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// Host-side access for setting up what the layer did not make.
inline void PutHostFile(const std::string &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string GetHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Utf8(const std::u16string &text) { return handset::text::ToUtf8(text); }

// GetLastError after a call, for EXPECT lines that read as a table.
struct Outcome {
    DWORD result;
    DWORD error;
};

} // namespace handset::testing
