// A change event on its way to another program of the device: a fixed head,
// then the two items' UTF-16 units. Both sides are one build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "change_records.h"

namespace handset::shell {

struct ChangeEventWire {
    std::uint32_t magic;
    std::uint32_t window;       // the registered window over there
    std::int32_t eventId;
    std::uint32_t attributes;
    std::uint32_t modifiedLow;
    std::uint32_t modifiedHigh;
    std::uint32_t fileSize;
    std::uint32_t item1Units;
    std::uint32_t item2Units;
    std::uint32_t reserved;
};
static_assert(sizeof(ChangeEventWire) == 40);
static_assert(offsetof(ChangeEventWire, eventId) == 8 && offsetof(ChangeEventWire, item1Units) == 28);

std::string EncodeChangeEvent(std::uint32_t window, const ChangeEvent &event);
// Nothing for bytes that are not one whole event.
std::optional<ChangeEvent> DecodeChangeEvent(const std::string &bytes, std::uint32_t *window);

} // namespace handset::shell
