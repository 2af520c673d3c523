// The driver's call log: every open, close and control call, in a bounded
// ring that counts what it lost.
#pragma once

#include <deque>
#include <string>

#include "handset/test/camera.h"

namespace handset::camera {

class CallLog {
public:
    void Add(test::camera::CallRecord record);
    std::vector<test::camera::CallRecord> Entries() const { return {entries_.begin(), entries_.end()}; }
    std::uint64_t Dropped() const { return dropped_; }
    void Clear();
    std::string Dump() const;
    void SetFoldFailedFrames(bool fold) { fold_ = fold; }

private:
    static constexpr size_t kCapacity = 4096;
    std::deque<test::camera::CallRecord> entries_;
    std::uint64_t next_ = 1;
    std::uint64_t dropped_ = 0;
    bool fold_ = true;
};

std::string DescribeCode(DWORD code);

} // namespace handset::camera
