/*
 * Turns a change event into bytes for another program and back. The layout is a fixed
 * ChangeEventWire head, then the units of item1 and item2 without NULs, their lengths being in the
 * head. The head is copied as it lies in memory, so both sides must share the same struct layout
 * and byte order.
 */
#include "change_wire.h"

#include <cstring>

#include "handset/types.h"

namespace handset::shell {

namespace {

constexpr std::uint32_t kMagic = 0x4C454853; // "SHEL"
constexpr std::uint32_t kMaxUnits = 2 * MAX_PATH;

} // namespace

std::string EncodeChangeEvent(std::uint32_t window, const ChangeEvent &event)
{
    ChangeEventWire head{};
    head.magic = kMagic;
    head.window = window;
    head.eventId = event.eventId;
    head.attributes = event.attributes;
    head.modifiedLow = event.modified.dwLowDateTime;
    head.modifiedHigh = event.modified.dwHighDateTime;
    head.fileSize = event.fileSize;
    head.item1Units = static_cast<std::uint32_t>(event.item1.size());
    head.item2Units = static_cast<std::uint32_t>(event.item2.size());
    std::string bytes(reinterpret_cast<const char *>(&head), sizeof head);
    bytes.append(reinterpret_cast<const char *>(event.item1.data()), event.item1.size() * sizeof(char16_t));
    bytes.append(reinterpret_cast<const char *>(event.item2.data()), event.item2.size() * sizeof(char16_t));
    return bytes;
}

// Returns nothing for malformed bytes, and *window is then left unwritten.
std::optional<ChangeEvent> DecodeChangeEvent(const std::string &bytes, std::uint32_t *window)
{
    ChangeEventWire head;
    if (bytes.size() < sizeof head) return std::nullopt;
    // Copied out because the string's bytes need not be aligned for the struct.
    std::memcpy(&head, bytes.data(), sizeof head);
    // The lengths are limited before they are used to compute a size or to resize a string.
    if (head.magic != kMagic || head.item1Units > kMaxUnits || head.item2Units > kMaxUnits) return std::nullopt;
    // The size must match exactly: lengths 3 and 0 need 6 bytes after the head, and both missing
    // and surplus bytes are refused. The copies below rely on this.
    if (bytes.size() != sizeof head + (std::size_t{head.item1Units} + head.item2Units) * sizeof(char16_t))
        return std::nullopt;
    ChangeEvent event;
    event.eventId = head.eventId;
    event.attributes = head.attributes;
    event.modified = FILETIME{head.modifiedLow, head.modifiedHigh};
    event.fileSize = head.fileSize;
    event.item1.resize(head.item1Units);
    event.item2.resize(head.item2Units);
    std::memcpy(event.item1.data(), bytes.data() + sizeof head, head.item1Units * sizeof(char16_t));
    std::memcpy(event.item2.data(), bytes.data() + sizeof head + head.item1Units * sizeof(char16_t),
                head.item2Units * sizeof(char16_t));
    *window = head.window;
    return event;
}

} // namespace handset::shell
