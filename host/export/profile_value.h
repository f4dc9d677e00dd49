// A value of the profile's [Intl] section, read as the plug-in reads it,
// for what the command says about the export.
#pragma once

#include <optional>
#include <string>

namespace sepfmt::host {

// The value of `key` in [Intl] of the profile at `path`: section and key
// names without regard to case, the first occurrence of a key, blanks
// around the value left out and a pair of double quotes around it removed;
// only the first 64 KiB of the file count, and ';' begins a comment line.
// None when the file, the section or the key is missing.
std::optional<std::string> intlValue(const std::string &path, const std::string &key);

}  // namespace sepfmt::host
