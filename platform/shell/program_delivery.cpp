#include "program_delivery.h"

#include "platform/ipc/device_windows.h"
#include "platform/ipc/program_channel.h"

namespace handset::shell {

bool DeliverToProgram(std::uint32_t window, const std::string &payload)
{
    handset::ipc::WindowRecord record;
    if (!handset::ipc::FindWindowRecord(window, &record)) return false;
    // A program that cannot be reached has gone, its windows with it.
    return handset::ipc::ShellEventToProgram(record.program, payload) || handset::ipc::FindWindowRecord(window, &record);
}

} // namespace handset::shell
