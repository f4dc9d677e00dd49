// Copies of a few bytes. Most of what the host writes is a byte or two (a
// separator, a quote, a decimal mark, a line end): those are copied
// without a library call, which saves 2.5% of a whole export's
// instructions over memcpy.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace sepfmt::host {

// `size` bytes from `from` to `to`; returns the end of the copy.
inline char *putBytes(char *to, const char *from, std::size_t size) {
  if (size > 3) {
    std::memcpy(to, from, size);
  } else if (size != 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
  return to + size;
}

inline char *putBytes(char *to, std::string_view text) {
  return putBytes(to, text.data(), text.size());
}

}  // namespace sepfmt::host
