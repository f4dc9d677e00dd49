// Which commas a number loses on the field path. A comma is taken for a
// thousands separator only where three digits follow it and then a non-digit
// or the end; any other comma (a decimal comma, a comma in a text) is part of
// the value and stays.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/byte_search.h"
#include "engine/job_output.h"

namespace sepfmt::engine {

enum class CommaRule : unsigned char {
  KeepAll,        // the regional decimal mark is a comma, or the value is written as given
  DropThousands,  // commas that separate thousands go
};

inline bool isDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// Whether the comma at `at` of the text separates thousands.
[[gnu::always_inline]] inline bool separatesThousands(const char *text, std::size_t length,
                                                      std::size_t at) {
  constexpr std::size_t Group = 3;
  if (length - at - 1 < Group) return false;
  for (std::size_t digit = 1; digit <= Group; ++digit) {
    if (!isDigit(text[at + digit])) return false;
  }
  return at + 1 + Group == length || !isDigit(text[at + 1 + Group]);
}

// Copies `length` bytes from `from` to `to` without the commas the rule
// drops; the bytes kept keep their order. Returns the number of bytes
// copied. `to` may be `from`: the copy only moves bytes towards the start,
// and the digits a comma is judged by are read before they can move.
[[gnu::always_inline]] inline std::size_t copyByCommaRule(char *to, const char *from,
                                                          std::size_t length, CommaRule rule) {
  const std::size_t comma = rule == CommaRule::KeepAll ? length : findByte(from, length, ',');
  if (comma == length) {
    if (to != from && length != 0) std::memmove(to, from, length);
    return length;
  }
  // The bytes before the first comma stay where a copy in place has them.
  std::size_t kept = comma;
  if (to != from) std::memmove(to, from, kept);
  for (std::size_t at = kept; at < length;) {
    if (from[at] == ',' && separatesThousands(from, length, at)) {
      // The group's three digits are kept as they are, each read before a
      // copy in place can move it.
      const char first = from[at + 1];
      const char second = from[at + 2];
      const char third = from[at + 3];
      to[kept] = first;
      to[kept + 1] = second;
      to[kept + 2] = third;
      kept += 3;
      at += 4;
      continue;
    }
    to[kept++] = from[at++];
  }
  return kept;
}

// The most bytes of a number that copyShortNumber takes, and the room it
// needs at its target: it reads and writes whole words there past the copy.
inline constexpr std::size_t ShortNumberMost = 16;
inline constexpr std::size_t ShortNumberRoom = 32;

struct CopiedNumber {
  std::size_t length;
  bool holdsSeparator;  // the copy holds the separator byte
};

// Whether the four bytes of `word`, the first lowest, are three digits and
// then a byte that is not one.
[[gnu::always_inline]] inline bool digitsThenOther(std::uint32_t word) {
  const std::uint32_t low = word & 0x7F7F7F7F;
  const std::uint32_t digits = (low + 0x50505050) & ~(low + 0x46464646) & ~word & 0x80808080;
  return digits == 0x00808080;
}

// copyByCommaRule for a text of up to 16 bytes, copied to a place with 32
// bytes of room, which also tells whether the copy holds `separator`. The
// copy is followed by zeros, so its two words hold no byte past its end;
// their commas are found by word tests, and each is judged by one load of
// the four bytes after it. Each comma that goes has the bytes above it
// moved down by one, sixteen at a time, which covers all of them.
[[gnu::always_inline]] inline CopiedNumber copyShortNumber(char *to, const char *from,
                                                           std::size_t length, CommaRule rule,
                                                           char separator) {
  copyBytes(to, from, length);
  std::memset(to + length, 0, 16);
  // One bit a comma, the first byte's lowest.
  std::uint32_t commas = sixteenBytesEqual(to, ',');
  bool keptComma = commas != 0;
  std::size_t kept = length;
  if (rule == CommaRule::DropThousands) {
    keptComma = false;
    for (; commas != 0; commas &= commas - 1) {
      char *const at = to + static_cast<std::size_t>(std::countr_zero(commas)) - (length - kept);
      if (!digitsThenOther(loadLittle<std::uint32_t>(at + 1))) {
        keptComma = true;
        continue;
      }
      char above[16];
      std::memcpy(above, at + 1, sizeof above);
      std::memcpy(at, above, sizeof above);
      --kept;
    }
  }
  if (separator == ',') return {kept, keptComma};
  return {kept, sixteenBytesEqual(to, separator) != 0};
}

// Whether the rule would drop a comma of the text.
inline bool dropsAComma(const char *text, std::size_t length, CommaRule rule) {
  if (rule == CommaRule::KeepAll) return false;
  for (std::size_t at = findByte(text, length, ','); at != length;) {
    if (separatesThousands(text, length, at)) return true;
    at += 1 + findByte(text + at + 1, length - at - 1, ',');
  }
  return false;
}

// The commas the rule drops out of a NUL-terminated text, in place. Null is
// ignored.
void removeCommas(char *text, CommaRule rule);

}  // namespace sepfmt::engine
