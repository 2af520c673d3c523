// Shared by the camera program's tests: the module object as the program
// sets it up, a fresh device per test with a seeded registry, and readers of
// what the program left in the registry and the device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/app/camera_app.h"
#include "handset/handset.h"
#include "handset/test/device.h"

namespace camdeck_test {

// The user key the program keeps its state under.
extern const char16_t kUserKey[];

// .reg text: the header line and the lines given.
std::string RegText(const std::vector<std::string> &lines);

// A fresh device for the test; `seed` lines are merged into its registry
// (key lines "[HKEY_...]" and value lines as the registry editor writes them).
class DeviceTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Seed(const std::vector<std::string> &lines);
    // Replaces the device with a new one (for tables that need one per row).
    void FreshDevice();
    const std::string &Root() const { return device_->Root(); }
    std::string HostPath(const std::u16string &handsetPath) const;

private:
    std::unique_ptr<handset::test::TemporaryDevice> device_;
};

// Registry reads that bypass the program's own code.
bool ReadDword(HKEY root, const std::u16string &key, const std::u16string &value, DWORD *out);
bool ReadString(HKEY root, const std::u16string &key, const std::u16string &value, std::u16string *out);
bool ReadBinary(HKEY root, const std::u16string &key, const std::u16string &value, std::vector<BYTE> *out);
bool WriteBinary(HKEY root, const std::u16string &key, const std::u16string &value, const void *data, DWORD size);
bool ValueExists(HKEY root, const std::u16string &key, const std::u16string &value);

// Files and folders of the device.
bool Exists(const std::u16string &path);
bool IsFolder(const std::u16string &path);
bool MakeFile(const std::u16string &path);
bool MakeFolder(const std::u16string &path);

// A loaded application object with its user key set, as InitInstance leaves
// it before the windows: the settings and profiles of the current device.
std::unique_ptr<CCameraApp> LoadedApp();

} // namespace camdeck_test
