// The Windows-1252 code page: the ANSI code page the plug-in's texts are in.
#pragma once

#include <cstdint>
#include <optional>

namespace sepfmt::resgen {

// The byte of a Unicode character in Windows-1252, or nothing when the code
// page has no such character.
std::optional<std::uint8_t> toWindows1252(char32_t character);

}  // namespace sepfmt::resgen
