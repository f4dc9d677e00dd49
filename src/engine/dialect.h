// The separator and quote of an instance, and whether standard readers can
// read back what standard quoting writes with them.
#pragma once

#include <cstdint>

namespace sepfmt::engine {

// What makes a dialect unreadable under standard quoting: a reader could not
// tell a value from its framing.
enum class DialectClash : std::uint8_t {
  None,
  EmptySeparator,
  EmptyQuote,
  LongQuote,        // a quote of more than one byte
  SharedByte,       // a byte of the separator is the quote
  LineBreakInside,  // the separator or the quote holds a CR or a LF
};

// The first clash of the two NUL-terminated texts, in the order above.
DialectClash findDialectClash(const char *separator, const char *quote);

}  // namespace sepfmt::engine
