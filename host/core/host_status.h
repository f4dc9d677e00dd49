// Statuses that the host's callbacks answer. The plug-in hands a non-zero
// callback status back unchanged as the result of the entry point, so the
// host recognises its own and can say what happened. They lie well above the
// plug-in's own codes (0 to 7).
#pragma once

#include <cstdint>

namespace sepfmt::host {

inline constexpr std::uint16_t HostStatusOutputFailed = 100;  // the destination refused bytes
inline constexpr std::uint16_t HostStatusUnconvertible =
    101;                                                 // a character has no form in the encoding
inline constexpr std::uint16_t HostStatusBadSpec = 102;  // a format record the host cannot read
inline constexpr std::uint16_t HostStatusUnknownField =
    103;                                                // a field or value the host never made
inline constexpr std::uint16_t HostStatusFailed = 104;  // any other failure inside a callback

}  // namespace sepfmt::host
