// A value rendered for the plug-in: the number or text itself and what
// stands before and after it (sign, parentheses, currency symbol). The host
// hands these to the plug-in as the parts of a FormattedText.
#pragma once

#include <string>

namespace sepfmt::host {

struct RenderedText {
  std::string prefix;
  std::string text;
  std::string suffix;

  std::string joined() const { return prefix + text + suffix; }
};

}  // namespace sepfmt::host
