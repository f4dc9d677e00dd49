// Commas out of a numeric text, for the field path.
#pragma once

#include <cstddef>

namespace sepfmt::engine {

// Copies `length` bytes from `from` to `to` without their commas (0x2C); the
// other bytes keep their order. Returns the number of bytes copied. `to` may
// be `from`: the copy only ever moves bytes towards the start.
inline std::size_t copyWithoutCommas(char *to, const char *from, std::size_t length) {
  char *kept = to;
  for (std::size_t i = 0; i < length; ++i) {
    const char byte = from[i];
    *kept = byte;
    kept += byte != ',';
  }
  return static_cast<std::size_t>(kept - to);
}

// Removes every comma from the text in place. Whatever the regional settings
// say: a decimal comma goes too, a point or a space as thousands separator
// stays. Null is ignored.
void removeCommas(char *text);

}  // namespace sepfmt::engine
