#include "host/plugin/dialect_check.h"

namespace sepfmt::host {

std::optional<std::string> standardDialectClash(const std::string &separator,
                                                const std::string &quote) {
  const std::string prefix =
      "standard quoting needs a separator and quote that readers can tell "
      "from the values: ";
  if (separator.empty()) return prefix + "the separator is empty";
  if (quote.empty()) return prefix + "there is no quote";
  if (quote.size() > 1) return prefix + "the quote \"" + quote + "\" is longer than one byte";
  if (separator.find(quote[0]) != std::string::npos)
    return prefix + "the separator \"" + separator + "\" holds the quote \"" + quote + "\"";
  if (separator.find_first_of("\r\n") != std::string::npos ||
      quote.find_first_of("\r\n") != std::string::npos)
    return prefix + "the separator or the quote holds a line break";
  return std::nullopt;
}

}  // namespace sepfmt::host
