/*
 * Refuses bad numbers and contradictory options with messages that repeat what was typed. The
 * number check runs inside CLI11's parse and answers with a message, empty when the value is good.
 * The clash check reads the options' counts, so it must run after the parse, and it throws.
 */
#include "host/export/option_checks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <system_error>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

bool allDigits(const std::string &text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The option as the command line gave it: its name, and its value unless
// it is a flag.
std::string givenAs(const CLI::Option &option) {
  std::string given = option.get_name();
  // A flag takes no value, so its name alone is quoted. With several values the last one is shown.
  if (option.get_items_expected_max() == 0 || option.results().empty()) return given;
  const std::string &value = option.results().back();
  // The cast keeps isalnum defined for bytes above 127, and the null test is needed because strchr
  // also finds the terminator.
  const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           (c != '\0' && std::strchr("._/-+=:,@%", c) != nullptr);
  });
  return given + " " + (plain ? value : "\"" + value + "\"");
}

const CLI::Option *firstGiven(const std::vector<const CLI::Option *> &options) {
  for (const CLI::Option *option : options) {
    if (option->count() > 0) return option;
  }
  return nullptr;
}

}  // namespace

CLI::Validator wholeNumberIn(std::uint64_t least, std::uint64_t most) {
  const std::string range = std::to_string(least) + " to " + std::to_string(most);
  return CLI::Validator(
      [least, most, range](std::string &input) -> std::string {
        // A sign or a fraction is no whole number; digits beyond the
        // range are a number out of it.
        const bool negative = input.size() > 1 && input[0] == '-' && allDigits(input.substr(1));
        // "-5" passes here to be reported as out of range, while "-" and "1.5" are not numbers.
        if (!allDigits(input) && !negative) return input + " is not a number";
        std::uint64_t value = 0;
        const char *end = input.data() + input.size();
        const auto [at, error] = std::from_chars(input.data(), end, value);
        // Digits too many for 64 bits set the error code, so they too are reported as out of
        // range.
        if (negative || error != std::errc() || at != end || value < least || value > most)
          return input + " is not in the range " + range;
        return {};
      },
      "");
}

void refuseClashingOptions(const std::vector<OptionClash> &clashes) {
  for (const OptionClash &clash : clashes) {
    const CLI::Option *first = firstGiven(clash.first);
    const CLI::Option *second = firstGiven(clash.second);
    if (first != nullptr && second != nullptr)
      fail(ErrorKind::Usage, givenAs(*first) + " and " + givenAs(*second) + ": " + clash.why);
  }
}

}  // namespace sepfmt::host
