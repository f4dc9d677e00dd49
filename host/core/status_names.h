// Names for the statuses an entry point can answer. The plug-in offers no
// error texts, so the host names them.
#pragma once

#include <cstdint>
#include <string>

namespace sepfmt::host {

// A short name ("StatusShortWrite") or, for a value nobody defines, "status N".
std::string statusName(std::uint16_t status);
// A sentence for a user: what the status means.
std::string statusDescription(std::uint16_t status);

}  // namespace sepfmt::host
