// Switches that tests turn through the test-control interface and that the
// window system's calls read.
#pragma once

namespace handset::user {

enum class FailingCall { CreateWindowExW };

// True (and one fewer left) when a test asked this call to fail.
bool ConsumeFailure(FailingCall call);
void SetFailures(FailingCall call, int count);

} // namespace handset::user
