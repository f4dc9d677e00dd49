// Texts of the plug-in shown to a user. The plug-in's texts are in the
// Windows ANSI code page (Windows-1252); the host's own texts and report
// data are UTF-8. A text that is valid UTF-8 is shown as it is, any other is
// read as Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace sepfmt::host {

bool isValidUtf8(std::string_view text);
std::string fromWindows1252(std::string_view text);
std::string displayText(std::string_view text);

}  // namespace sepfmt::host
