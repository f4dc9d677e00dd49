// The five parts of a FormattedText as a test or a host gives them: each a
// text or null. Written with designated initializers: {.text = "1,234"}.
#pragma once

namespace sepfmt::host {

struct TextParts {
  const char *part1 = nullptr;
  const char *part2 = nullptr;
  const char *text = nullptr;
  const char *part4 = nullptr;
  const char *part5 = nullptr;
};

// A value that has only its main text.
inline TextParts textOnly(const char *text) {
  return TextParts{.text = text};
}

}  // namespace sepfmt::host
