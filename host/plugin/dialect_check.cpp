/*
 * Turns the verdict of rpx_dialect_clash on a separator and quote into a message that says why
 * standard quoting cannot use them.
 */
#include "host/plugin/dialect_check.h"

#include "sepfmt/rpx_options.h"

namespace sepfmt::host {

std::optional<std::string> standardDialectClash(const std::string &separator,
                                                const std::string &quote) {
  const std::string prefix =
      "standard quoting needs a separator and quote that readers can tell "
      "from the values: ";
  switch (rpx_dialect_clash(separator.c_str(), quote.c_str())) {
    case RPX_DIALECT_EMPTY_SEPARATOR:
      return prefix + "the separator is empty";
    case RPX_DIALECT_EMPTY_QUOTE:
      return prefix + "there is no quote";
    case RPX_DIALECT_LONG_QUOTE:
      return prefix + "the quote \"" + quote + "\" is longer than one byte";
    case RPX_DIALECT_SHARED_BYTE:
      return prefix + "the separator \"" + separator + "\" holds the quote \"" + quote + "\"";
    case RPX_DIALECT_LINE_BREAK_INSIDE:
      return prefix + "the separator or the quote holds a line break";
    // Each code without a case above counts as readable, so a clash code added to
    // rpx_dialect_clash needs its own case here or the pair passes unreported.
    default:
      return std::nullopt;
  }
}

}  // namespace sepfmt::host
