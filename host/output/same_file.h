// Whether two names given on a command line are one file, so that one use
// of it cannot overwrite the other.
#pragma once

#include <string>

namespace sepfmt::host {

// The same file when both exist (also through links, hard or symbolic),
// else the same path once both are made absolute and their links followed.
bool namesSameFile(const std::string &first, const std::string &second);

}  // namespace sepfmt::host
