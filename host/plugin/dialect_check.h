// Whether a separator and quote of the command line can be read back under
// standard quoting; the plug-in refuses such an instance, and the command
// says why before it asks.
#pragma once

#include <optional>
#include <string>

namespace sepfmt::host {

// What makes the dialect unreadable, as a message; nothing when it is readable.
std::optional<std::string> standardDialectClash(const std::string &separator,
                                                const std::string &quote);

}  // namespace sepfmt::host
