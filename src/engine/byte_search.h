// Finding one byte in a short text without a library call: most values are
// short, and a memchr call costs more than the search of their bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A word of the bytes at `at`, the first byte lowest on any machine.
template <typename Word>
[[gnu::always_inline]] inline Word loadLittle(const char *at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof word == 8) word = __builtin_bswap64(word);
    if constexpr (sizeof word == 4) word = __builtin_bswap32(word);
  }
  return word;
}

// Whole-word tests of eight bytes at a time, exact for every byte: the high
// bit of each byte that passes is set, and no other bit.
namespace wordbytes {

inline constexpr std::uint64_t Ones = 0x0101010101010101;
inline constexpr std::uint64_t HighBits = 0x8080808080808080;
inline constexpr std::uint64_t LowBits = 0x7F7F7F7F7F7F7F7F;

// The byte repeated in every byte of a word.
constexpr std::uint64_t repeated(char byte) {
  return Ones * static_cast<unsigned char>(byte);
}

// The bytes of the word that are zero. No carry crosses a byte: each sum
// is of two bytes below 0x80.
[[gnu::always_inline]] inline std::uint64_t zeroBytes(std::uint64_t word) {
  return ~(((word & LowBits) + LowBits) | word) & HighBits;
}

// The bytes of the word equal to the byte of `pattern` (repeated).
[[gnu::always_inline]] inline std::uint64_t equalBytes(std::uint64_t word, std::uint64_t pattern) {
  return zeroBytes(word ^ pattern);
}

// The bytes of the word that are ASCII digits: at least '0' and below
// '9' + 1, and below 0x80.
[[gnu::always_inline]] inline std::uint64_t digitBytes(std::uint64_t word) {
  const std::uint64_t low = word & LowBits;
  const std::uint64_t fromZero = low + repeated(static_cast<char>(0x80 - '0'));
  const std::uint64_t pastNine = low + repeated(static_cast<char>(0x80 - '9' - 1));
  return fromZero & ~pastNine & ~word & HighBits;
}

// The high bits of the word's bytes as eight bits, the first byte's lowest.
// Each high bit lands on its own bit of the top byte, with no carry.
[[gnu::always_inline]] inline std::uint32_t bitPerByte(std::uint64_t highBits) {
  return static_cast<std::uint32_t>(((highBits >> 7) * 0x0102040810204080) >> 56);
}

// Two words' marks as sixteen bits, the first word's lowest.
[[gnu::always_inline]] inline std::uint32_t bitPerByte(std::uint64_t first, std::uint64_t second) {
  return bitPerByte(first) | bitPerByte(second) << 8;
}

}  // namespace wordbytes

// The bytes among the 16 at `at` that equal `byte`, one bit each, the first
// byte's lowest: by word tests, on any machine.
[[gnu::always_inline]] inline std::uint32_t sixteenBytesEqualByWords(const char *at, char byte) {
  using namespace wordbytes;
  const auto first = loadLittle<std::uint64_t>(at);
  const auto second = loadLittle<std::uint64_t>(at + 8);
  const std::uint64_t pattern = repeated(byte);
  return bitPerByte(equalBytes(first, pattern), equalBytes(second, pattern));
}

// The same by one vector compare where the machine has one.
[[gnu::always_inline]] inline std::uint32_t sixteenBytesEqual(const char *at, char byte) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
#else
  return sixteenBytesEqualByWords(at, byte);
#endif
}

// The bytes among the 16 at `at` that equal the byte that `row` (16-byte
// aligned) holds 16 times, one bit each, the first byte's lowest.
[[gnu::always_inline]] inline std::uint32_t sixteenBytesEqualToRow(const char *at,
                                                                   const char *row) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i *>(row)))));
#else
  return sixteenBytesEqualByWords(at, row[0]);
#endif
}

// Four bytes to look for at once, each repeated over 16 bytes.
struct alignas(16) FourBytes {
  char rows[4][16];

  FourBytes() = default;
  FourBytes(char first, char second, char third, char fourth) {
    const char bytes[4] = {first, second, third, fourth};
    for (std::size_t row = 0; row < 4; ++row) std::memset(rows[row], bytes[row], 16);
  }
};

// The bytes among the 16 at `at` that equal any of the four, one bit each:
// by word tests, on any machine.
[[gnu::always_inline]] inline std::uint32_t sixteenBytesAmongByWords(const char *at,
                                                                     const FourBytes &bytes) {
  std::uint32_t found = 0;
  for (const auto &row : bytes.rows) found |= sixteenBytesEqualByWords(at, row[0]);
  return found;
}

// The same by vector compares where the machine has them; the bytes equal
// to the first of the four go to `first` as well.
[[gnu::always_inline]] inline std::uint32_t sixteenBytesAmong(const char *at,
                                                              const FourBytes &bytes,
                                                              std::uint32_t &first) {
#if defined(__SSE2__)
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  const auto row = [&](std::size_t index) {
    return _mm_cmpeq_epi8(text,
                          _mm_load_si128(reinterpret_cast<const __m128i *>(bytes.rows[index])));
  };
  const __m128i firstFound = row(0);
  first = static_cast<std::uint32_t>(_mm_movemask_epi8(firstFound));
  const __m128i found =
      _mm_or_si128(_mm_or_si128(firstFound, row(1)), _mm_or_si128(row(2), row(3)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
#else
  first = sixteenBytesEqualByWords(at, bytes.rows[0][0]);
  return sixteenBytesAmongByWords(at, bytes);
#endif
}

// The bits of the first `length` bytes (at most 32) of a mask of a bit a byte.
constexpr std::uint64_t firstBytes(std::size_t length) {
  return (std::uint64_t{1} << length) - 1;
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
