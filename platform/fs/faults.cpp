/*
 * Keeps the failures a test has queued and hands them to the file calls as they run. FailCall and
 * ShortWrite add a fault to g_faults; TakeFault counts a call against the matching ones and
 * removes the one that fires. The card's byte budget is separate from that list: PullCardAfter
 * sets it, CardBytesBeforePull spends it, and the caller must pull the card itself when told to.
 * One mutex guards both.
 */
#include "platform/fs/faults.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "handset/errors.h"
#include "handset/test/device.h"
#include "platform/device/device_internal.h"
#include "platform/fs/fs_internal.h"

namespace handset::fs {

namespace {

struct Fault {
    std::string call;
    std::u16string target; // folded, without a trailing "\"
    unsigned remaining;
    FaultHit hit;
};

std::mutex g_mutex;
std::vector<Fault> g_faults;
std::optional<ULONGLONG> g_cardBudget;
std::atomic<unsigned long long> g_calls{0};

bool Covers(const std::u16string &target, std::u16string_view path)
{
    std::u16string folded = device::FoldName(path);
    if (target.empty()) return true; // "\": everything
    // The match must end at the end of the path or at a separator, so a target \a covers \a and
    // \a\b but not \ab.
    return folded.size() >= target.size() && folded.compare(0, target.size(), target) == 0 &&
           (folded.size() == target.size() || folded[target.size()] == u'\\');
}

void Add(const char *call, LPCWSTR target, unsigned nth, FaultHit hit)
{
    std::u16string folded = device::FoldName(target ? std::u16string_view(target) : std::u16string_view(u"\\"));
    while (!folded.empty() && folded.back() == u'\\') folded.pop_back();
    std::lock_guard lock(g_mutex);
    // An nth of 0 is taken as 1, because TakeFault decrements before it tests and an unsigned 0
    // would wrap round.
    g_faults.push_back({call, folded, nth == 0 ? 1u : nth, hit});
}

} // namespace

FaultHit TakeFault(const char *call, std::u16string_view handsetPath)
{
    std::lock_guard lock(g_mutex);
    // Every pending fault counts the call; two due at once fire on successive calls.
    auto due = g_faults.end();
    for (auto it = g_faults.begin(); it != g_faults.end(); ++it) {
        if (it->call != call || !Covers(it->target, handsetPath)) continue;
        if (--it->remaining > 0) continue;
        if (due == g_faults.end())
            due = it;
        else
            it->remaining = 1;
    }
    if (due == g_faults.end()) return {};
    FaultHit hit = due->hit;
    g_faults.erase(due);
    return hit;
}

DWORD CardBytesBeforePull(DWORD count, bool *pullAfter)
{
    std::lock_guard lock(g_mutex);
    *pullAfter = false;
    if (!g_cardBudget) return count;
    // With a budget of 100, a write of 60 leaves 40. A next write of 50 is allowed 40, clears the
    // budget and asks for the pull; a write of exactly 40 takes that path too.
    if (count < *g_cardBudget) {
        *g_cardBudget -= count;
        return count;
    }
    DWORD allowed = static_cast<DWORD>(*g_cardBudget);
    g_cardBudget.reset();
    *pullAfter = true;
    return allowed;
}

void CountCall() { g_calls.fetch_add(1, std::memory_order_relaxed); }

} // namespace handset::fs

namespace handset::test {

void FailCall(const char *call, LPCWSTR target, DWORD error, unsigned nth)
{
    fs::FaultHit hit;
    hit.fail = true;
    hit.error = error;
    fs::Add(call, target, nth, hit);
}

void FailWrite(LPCWSTR target, DWORD error, unsigned nth) { FailCall("WriteFile", target, error, nth); }

void ShortWrite(LPCWSTR target, DWORD bytes, unsigned nth)
{
    fs::FaultHit hit;
    hit.shortWrite = true;
    hit.bytes = bytes;
    fs::Add("WriteFile", target, nth, hit);
}

void PullCardAfter(ULONGLONG bytes)
{
    // A budget is only looked at by the next card write, so zero bytes pulls the card right here
    // instead.
    if (bytes == 0) {
        SetCard(false);
        return;
    }
    std::lock_guard lock(fs::g_mutex);
    fs::g_cardBudget = bytes;
}

void ClearFaults()
{
    std::lock_guard lock(fs::g_mutex);
    fs::g_faults.clear();
    fs::g_cardBudget.reset();
}

unsigned long long FileCallCount() { return fs::g_calls.load(); }

} // namespace handset::test
