/*
 * Decides whether a separator and quote can frame values unambiguously, testing one clash after
 * another and returning the first found.
 */
#include "engine/dialect.h"

#include <cstring>

namespace sepfmt::engine {
namespace {

bool holdsLineBreak(const char *text) {
  return std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

DialectClash findDialectClash(const char *separator, const char *quote) {
  if (separator[0] == '\0') return DialectClash::EmptySeparator;
  if (quote[0] == '\0') return DialectClash::EmptyQuote;
  if (quote[1] != '\0') return DialectClash::LongQuote;
  // The quote is not empty by now; strchr would match a NUL with the separator's own end.
  if (std::strchr(separator, quote[0]) != nullptr) return DialectClash::SharedByte;
  if (holdsLineBreak(separator) || holdsLineBreak(quote)) return DialectClash::LineBreakInside;
  return DialectClash::None;
}

}  // namespace sepfmt::engine
