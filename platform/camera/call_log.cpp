/*
 * Keeps the newest call records in order of arrival and prints them as text. Add either folds a
 * record into the last entry or numbers it and appends it, dropping the oldest entry when the ring
 * is full; Dump walks what is left. There is no lock here, so callers must serialise access, as
 * the camera device does with its own.
 */
#include "platform/camera/call_log.h"

#include <cstdio>

#include "platform/camera/camera_protocol.h"

namespace handset::camera {

using test::camera::CallKind;
using test::camera::CallRecord;

void CallLog::Add(CallRecord record)
{
    // A run of failed GETFRAMEs is one entry: polling would flood the ring.
    if (fold_ && !entries_.empty() && record.kind == CallKind::Control && record.code == IOCTL_CAMERA_GETFRAME &&
        !record.result) {
        CallRecord &last = entries_.back();
        // Only the newest entry is compared, so another call in between, a different error or a
        // different thread starts a new entry. Failures at ticks 10, 12 and 15 become one entry
        // with tick 10, count 3 and lastTick 15.
        if (last.kind == CallKind::Control && last.code == IOCTL_CAMERA_GETFRAME && !last.result &&
            last.lastError == record.lastError && last.thread == record.thread) {
            ++last.count;
            last.lastTick = record.tick;
            return;
        }
    }
    // Folded records return before this, so they use up no sequence number.
    record.sequence = next_++;
    record.count = 1;
    record.lastTick = record.tick;
    if (entries_.size() == kCapacity) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(record));
}

void CallLog::Clear()
{
    // next_ is left alone, so numbering continues across a clear.
    entries_.clear();
    dropped_ = 0;
}

std::string DescribeCode(DWORD code)
{
    switch (code) {
    case IOCTL_CAMERA_INIT: return "INIT";
    case IOCTL_CAMERA_DEINIT: return "DEINIT";
    case IOCTL_CAMERA_BEGIN: return "BEGIN";
    case IOCTL_CAMERA_END: return "END";
    case IOCTL_CAMERA_SETPROPERTY: return "SETPROPERTY";
    case IOCTL_CAMERA_GETPROPERTY: return "GETPROPERTY";
    case IOCTL_CAMERA_GETFRAME: return "GETFRAME";
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", code);
        return text;
    }
    }
}

std::string CallLog::Dump() const
{
    std::string out;
    char line[256];
    if (dropped_ != 0) {
        std::snprintf(line, sizeof line, "(%llu earlier entries dropped)\n", static_cast<unsigned long long>(dropped_));
        out += line;
    }
    for (const CallRecord &r : entries_) {
        const char *kind = r.kind == CallKind::Open ? "open" : r.kind == CallKind::Close ? "close" : "control";
        // The string from DescribeCode lives until this whole call ends, so its c_str stays valid
        // while it is printed.
        std::snprintf(line, sizeof line, "#%llu tick %u thread %u %s %s in %zu out %u -> %s error %u",
                      static_cast<unsigned long long>(r.sequence), r.tick, r.thread, kind,
                      r.kind == CallKind::Control ? DescribeCode(r.code).c_str() : "", r.input.size(), r.outputSize,
                      r.result ? "TRUE" : "FALSE", r.lastError);
        out += line;
        if (r.count > 1) {
            std::snprintf(line, sizeof line, " x%u until tick %u", r.count, r.lastTick);
            out += line;
        }
        if (!r.input.empty()) {
            out += " [";
            // Input is appended byte by byte, so its length is not bound by the size of line.
            for (size_t i = 0; i < r.input.size(); ++i) {
                std::snprintf(line, sizeof line, i ? " %02X" : "%02X", r.input[i]);
                out += line;
            }
            out += "]";
        }
        out += '\n';
    }
    return out;
}

} // namespace handset::camera
