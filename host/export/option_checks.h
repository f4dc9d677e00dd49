// Checks of the command line that say exactly what is wrong: a number
// option's value, and options that cannot be given together.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace sepfmt::host {

// A whole number from `least` to `most`; anything else is refused as "not
// a number" or with the range, both in plain digits.
CLI::Validator wholeNumberIn(std::uint64_t least, std::uint64_t most);

// Two sets of options of which only one may be given, and why.
struct OptionClash {
  std::vector<const CLI::Option *> first;
  std::vector<const CLI::Option *> second;
  const char *why;
};

// Throws HostError(ErrorKind::Usage) for the first clash of which an
// option of each side was given, naming both as they were given
// ("--regional de and --profile german.ini: ...").
void refuseClashingOptions(const std::vector<OptionClash> &clashes);

}  // namespace sepfmt::host
