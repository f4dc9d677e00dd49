// Commas out of a numeric text, for the field path.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// 0x80 in every byte of the word that is a comma, nothing elsewhere.
inline std::uint64_t commaBytes(std::uint64_t word) {
  constexpr std::uint64_t Commas = 0x2C2C2C2C2C2C2C2Cull;
  constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t difference = word ^ Commas;
  return ~(((difference & Low7) + Low7) | difference | Low7);
}

// The same copy eight bytes at a time, for a destination with room for 8
// bytes past the copy (and not overlapping the source). A word without a
// comma is stored whole; at a comma the bytes before it are kept and the
// copy goes on after it. Fewer than eight bytes at the end are taken from
// the word that ends with them, so nothing past the text is read.
inline std::size_t copyWithoutCommasWide(char *to, const char *from, std::size_t length) {
  constexpr std::size_t Word = sizeof(std::uint64_t);
  if (std::endian::native != std::endian::little || length < Word) {
    return copyWithoutCommas(to, from, length);
  }
  char *const start = to;
  const char *const end = from + length;
  while (static_cast<std::size_t>(end - from) >= Word) {
    std::uint64_t word;
    std::memcpy(&word, from, Word);
    std::memcpy(to, &word, Word);
    const std::uint64_t commas = commaBytes(word);
    const std::size_t kept = commas == 0 ? Word : std::countr_zero(commas) / 8;
    to += kept;
    from += kept + (commas == 0 ? 0 : 1);
  }
  std::size_t rest = static_cast<std::size_t>(end - from);
  if (rest == 0) return static_cast<std::size_t>(to - start);
  std::uint64_t word;
  std::memcpy(&word, end - Word, Word);
  word >>= 8 * (Word - rest);
  std::uint64_t commas = commaBytes(word) & (~std::uint64_t{0} >> (8 * (Word - rest)));
  for (;;) {
    std::memcpy(to, &word, Word);
    if (commas == 0) return static_cast<std::size_t>(to + rest - start);
    const std::size_t kept = std::countr_zero(commas) / 8;
    to += kept;
    rest -= kept + 1;
    if (rest == 0) return static_cast<std::size_t>(to - start);
    word >>= 8 * (kept + 1);
    commas >>= 8 * (kept + 1);
  }
}

// Removes every comma from the text in place. Whatever the regional settings
// say: a decimal comma goes too, a point or a space as thousands separator
// stays. Null is ignored.
void removeCommas(char *text);

}  // namespace sepfmt::engine
