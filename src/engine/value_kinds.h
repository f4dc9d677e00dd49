// How a field's value kind decides its source and its written form.
#pragma once

#include <cstdint>

#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// Kinds 0 to 7: fetched by the number settings, written without commas.
inline bool isNumericKind(std::uint16_t kind) {
  return kind <= RPX_KIND_NUMBER_LAST;
}
inline bool isDateKind(std::uint16_t kind) {
  return kind == RPX_KIND_DATE;
}
// Kinds 10 and 11: the main text alone, between two quote texts.
inline bool isTextKind(std::uint16_t kind) {
  return kind == RPX_KIND_TEXT || kind == RPX_KIND_MEMO;
}

}  // namespace sepfmt::engine
