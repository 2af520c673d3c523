// The style bits the statements themselves add (the platform's published
// values); scripts name the rest through the headers they include.
#pragma once

#include <cstdint>

namespace rc::styles {

constexpr std::uint32_t kPopup = 0x80000000u;
constexpr std::uint32_t kChild = 0x40000000u;
constexpr std::uint32_t kVisible = 0x10000000u;
constexpr std::uint32_t kCaption = 0x00C00000u;
constexpr std::uint32_t kBorder = 0x00800000u;
constexpr std::uint32_t kVScroll = 0x00200000u;
constexpr std::uint32_t kSysMenu = 0x00080000u;
constexpr std::uint32_t kGroup = 0x00020000u;
constexpr std::uint32_t kTabStop = 0x00010000u;
constexpr std::uint32_t kSetFont = 0x00000040u; // DS_SETFONT

constexpr std::uint32_t kStaticLeft = 0x0000u;
constexpr std::uint32_t kStaticCenter = 0x0001u;
constexpr std::uint32_t kStaticRight = 0x0002u;
constexpr std::uint32_t kEditLeft = 0x0000u;
constexpr std::uint32_t kListNotify = 0x0001u;
constexpr std::uint32_t kAutoCheckBox = 0x0003u;

// Menu item flags.
constexpr std::uint16_t kMenuGrayed = 0x0001u;
constexpr std::uint16_t kMenuInactive = 0x0002u;
constexpr std::uint16_t kMenuChecked = 0x0008u;
constexpr std::uint16_t kMenuPopup = 0x0010u;
constexpr std::uint16_t kMenuEnd = 0x0080u;

// Atoms of the predefined control classes in dialog templates.
constexpr std::uint16_t kButtonAtom = 0x0080u;
constexpr std::uint16_t kEditAtom = 0x0081u;
constexpr std::uint16_t kStaticAtom = 0x0082u;
constexpr std::uint16_t kListBoxAtom = 0x0083u;

} // namespace rc::styles
