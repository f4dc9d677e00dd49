// The version of Windows that this platform reports.
#pragma once

#include <cstdint>

namespace sepfmt::platform {

// The version reported unless a test selects another: Windows 3.10.
inline constexpr std::uint8_t ReportedMajor = 3;
inline constexpr std::uint8_t ReportedMinor = 10;

// Low 16 bits: major version in the low byte, minor in the high byte.
std::uint32_t GetVersion();
// Tests select an earlier version (major, minor); 0, 0 restores 3.10.
void setVersionForTesting(std::uint8_t major, std::uint8_t minor);

}  // namespace sepfmt::platform
