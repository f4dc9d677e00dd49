// Regional settings shipped with the command as profile files, chosen by
// name (--regional iso): the [Intl] keys the plug-in reads, ready made.
#pragma once

#include <string>
#include <vector>

namespace sepfmt::host {

struct RegionalPreset {
  const char *name;
  const char *description;
};

inline constexpr RegionalPreset RegionalPresets[] = {
    {"iso", "yyyy-MM-dd dates, a decimal point, no thousands separator, a leading minus"},
    {"us", "M/d/yyyy dates, a decimal point, negative amounts in parentheses"},
    {"de", "dd.MM.yyyy dates, a decimal comma (kept in numbers), a leading minus"},
    {"none",
     "the plug-in's own settings: yy-MM-dd dates, a decimal point, negative amounts in "
     "parentheses"},
};

// The preset used when no profile is found.
inline constexpr const char *DefaultRegionalPreset = "iso";

std::vector<std::string> regionalPresetNames();
// One line per preset, for the help text.
std::string regionalPresetList();
// The profile file of a preset: regional/NAME.ini next to the command (the
// build tree), else ../share/sepfmt/regional/NAME.ini (the install). Throws
// HostError(ErrorKind::Usage) when it is in neither place.
std::string regionalPresetPath(const std::string &name);

}  // namespace sepfmt::host
