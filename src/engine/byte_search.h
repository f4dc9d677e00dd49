// Finding one byte in a short text without a library call: most values are
// short, and a memchr call costs more than the search of their bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sepfmt::engine {

// The bytes of `word` that equal the byte repeated in `pattern`: the high bit
// of each such byte set. Bytes above the lowest match may be marked too, so
// only the lowest mark is exact.
template <typename Word>
[[gnu::always_inline]] inline Word matchingBytes(Word word, Word pattern) {
  constexpr Word Ones = static_cast<Word>(~Word{0}) / 0xFF;
  const Word differs = word ^ pattern;
  return (differs - Ones) & ~differs & (Ones << 7);
}

// The first `byte` in a text of 4 to 8 (Word of 4 bytes) or 8 to 16 bytes
// (of 8), by two overlapping loads; `length` when it holds none.
template <typename Word>
[[gnu::always_inline]] inline std::size_t findInTwoWords(const char *text, std::size_t length,
                                                         char byte) {
  const Word pattern = static_cast<Word>(~Word{0}) / 0xFF * static_cast<unsigned char>(byte);
  Word first;
  Word last;
  std::memcpy(&first, text, sizeof first);
  std::memcpy(&last, text + length - sizeof last, sizeof last);
  Word match = matchingBytes(first, pattern);
  if (match != 0) return static_cast<std::size_t>(std::countr_zero(match)) / 8;
  match = matchingBytes(last, pattern);
  if (match != 0) {
    return length - sizeof last + static_cast<std::size_t>(std::countr_zero(match)) / 8;
  }
  return length;
}

// The offset of the first `byte` in the text, or `length` when it holds none.
[[gnu::always_inline]] inline std::size_t findByte(const char *text, std::size_t length,
                                                   char byte) {
  if constexpr (std::endian::native == std::endian::little) {
    if (length >= 8 && length <= 16) return findInTwoWords<std::uint64_t>(text, length, byte);
    if (length >= 4 && length < 8) return findInTwoWords<std::uint32_t>(text, length, byte);
    if (length < 4) {
      for (std::size_t at = 0; at < length; ++at) {
        if (text[at] == byte) return at;
      }
      return length;
    }
  }
  const void *found = length != 0 ? std::memchr(text, byte, length) : nullptr;
  return found != nullptr ? static_cast<std::size_t>(static_cast<const char *>(found) - text)
                          : length;
}

// Whether the text holds `byte`.
[[gnu::always_inline]] inline bool holdsByte(const char *text, std::size_t length, char byte) {
  return findByte(text, length, byte) != length;
}

}  // namespace sepfmt::engine
