// The defaults a user keeps for sepfmt-export: one long option a line in
// $XDG_CONFIG_HOME/sepfmt/sepfmt-export.conf (else ~/.config/sepfmt/...),
// such as "standard", "header-row" or "regional = iso", read before the
// command line. The command line always wins: an option it gives replaces
// a defaults-file option that it would repeat, negate or clash with.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "host/export/option_checks.h"

namespace sepfmt::host {

// Where the defaults file is, whether or not it exists.
std::string defaultsFilePath();

// The long names (without "--") of the options the file may set.
const std::vector<std::string> &defaultableOptions();

// The arguments the file at `path` gives (none when there is no file),
// without those that `commandLine` (the arguments after the program's
// name) replaces. Throws HostError(ErrorKind::Usage) naming the file and
// line of an unknown option, one the file may not set, one given twice, a
// flag with a value or an option without one.
std::vector<std::string> defaultArguments(const std::string &path, const CLI::App &app,
                                          const std::vector<std::string> &commandLine,
                                          const std::vector<OptionClash> &clashes);

// Whether `commandLine` gives one of `options` itself.
bool commandLineGives(const CLI::App &app, const std::vector<std::string> &commandLine,
                      const std::vector<const CLI::Option *> &options);

}  // namespace sepfmt::host
