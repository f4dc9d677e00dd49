// Texts of the plug-in shown to a user, and the UTF-8 check of every text
// the host reads. The plug-in's texts are in the Windows ANSI code page
// (Windows-1252); the host's own texts and report data are UTF-8. A text
// that is valid UTF-8 is shown as it is, any other is read as Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sepfmt::host {

inline constexpr std::size_t ValidUtf8 = std::string_view::npos;

// The offset of the first byte that does not begin a well-formed UTF-8
// character (no overlong forms, surrogates or code points past U+10FFFF,
// as JSON readers check), or ValidUtf8.
std::size_t invalidUtf8At(std::string_view text);
inline bool isValidUtf8(std::string_view text) {
  return invalidUtf8At(text) == ValidUtf8;
}
// Bytes the code page leaves undefined become U+FFFD.
std::string fromWindows1252(std::string_view text);
std::string displayText(std::string_view text);

}  // namespace sepfmt::host
