// Where the plug-in is found: the path the user names, else sepfmt.so next
// to the running executable, else the install's plug-in directory relative
// to the executable (bin/../lib/sepfmt).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sepfmt::host {

inline constexpr const char *PluginFileName = "sepfmt.so";

// The directory of the running executable (from /proc/self/exe).
std::string executableDirectory();

// The places searched, in order, when no path is named.
std::vector<std::string> pluginCandidates(const std::string &executableDir);

// The named path when given and it exists, else the first candidate that
// exists; none when there is none.
std::optional<std::string> findPlugin(const std::optional<std::string> &namedPath);
// The named path when given (it must exist), else the first candidate that
// exists. Throws HostError(ErrorKind::Plugin) listing the places tried.
std::string locatePlugin(const std::optional<std::string> &namedPath);

}  // namespace sepfmt::host
