// Which commas a number loses on the field path. A comma is taken for a
// thousands separator only where three digits follow it and then a non-digit
// or the end; any other comma (a decimal comma, a comma in a text) is part of
// the value and stays. dropsComma is that rule; dropThousandsCommas applies
// it to a text of any length, and every path that drops commas goes through
// it.
#pragma once

#include <algorithm>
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

// The bytes past a text that dropThousandsCommas reads and overwrites.
inline constexpr std::size_t CommaRoom = 16;

// The rule: whether a comma goes, by the four bytes after it, the first
// lowest, with zeros past the text's end: three digits and then a byte that
// is not one.
[[gnu::always_inline]] inline bool dropsComma(std::uint32_t fourAfter) {
  const std::uint32_t low = fourAfter & 0x7F7F7F7F;
  const std::uint32_t digits = (low + 0x50505050) & ~(low + 0x46464646) & ~fourAfter & 0x80808080;
  return digits == 0x00808080;
}

// The commas that go taken out of the 16 bytes at `window`, where they lie:
// the bytes above each move down by one. The 16 bytes after the window hold
// what follows it, by which its last commas are judged, and are overwritten.
// Returns how many went; `keptComma` is set when one stays.
[[gnu::always_inline]] inline std::size_t dropCommasOfSixteen(char *window, bool &keptComma) {
  std::size_t dropped = 0;
  for (std::uint32_t commas = sixteenBytesEqual(window, ','); commas != 0; commas &= commas - 1) {
    char *const at = window + static_cast<std::size_t>(std::countr_zero(commas)) - dropped;
    if (!dropsComma(loadLittle<std::uint32_t>(at + 1))) {
      keptComma = true;
      continue;
    }
    char above[16];
    std::memcpy(above, at + 1, sizeof above);
    std::memcpy(at, above, sizeof above);
    ++dropped;
  }
  return dropped;
}

// The commas that go taken out of the `length` bytes at `text`, in place,
// 16 bytes at a time; the bytes kept keep their order. The CommaRoom bytes
// after the text are overwritten: the first four hold what follows it (zeros
// where the text ends), by which its last commas are judged, and those up
// to the next multiple of 16 bytes hold no comma. Returns the length kept;
// `keptComma` is set when a comma stays.
[[gnu::always_inline]] inline std::size_t dropThousandsCommas(char *text, std::size_t length,
                                                              bool &keptComma) {
  std::size_t kept = 0;
  std::size_t at = 0;
  // A window with more of the text after it is compacted in a copy with
  // what follows it, and stored where the text kept so far ends.
  for (; length - at > 16; at += 16) {
    char window[32];
    std::memcpy(window, text + at, sizeof window);
    const std::size_t dropped = dropCommasOfSixteen(window, keptComma);
    std::memcpy(text + kept, window, 16);
    kept += 16 - dropped;
  }
  // The last, with only the room after it, where it lies, then moved down.
  const std::size_t last = length - at - dropCommasOfSixteen(text + at, keptComma);
  if (kept != at) {
    char window[16];
    std::memcpy(window, text + at, sizeof window);
    std::memcpy(text + kept, window, sizeof window);
  }
  return kept + last;
}

// The length of a text after the rule, and whether a comma the rule judged
// stayed (never under KeepAll, which judges none).
struct CommaRuleResult {
  std::size_t length;
  bool keptComma;
};

// The rule applied to the `length` bytes at `text`, in place, with the
// CommaRoom bytes after them free to use.
[[gnu::always_inline]] inline CommaRuleResult applyCommaRule(char *text, std::size_t length,
                                                             CommaRule rule) {
  CommaRuleResult result{length, false};
  if (rule == CommaRule::KeepAll) return result;
  std::memset(text + length, 0, CommaRoom);
  result.length = dropThousandsCommas(text, length, result.keptComma);
  return result;
}

// Copies `length` bytes from `from` to `to` without the commas the rule
// drops. `to` has room for CommaRoom bytes more; the two do not overlap.
[[gnu::always_inline]] inline CommaRuleResult copyByCommaRule(char *to, const char *from,
                                                              std::size_t length, CommaRule rule) {
  copyBytes(to, from, length);
  return applyCommaRule(to, length, rule);
}

// Whether the rule would drop a comma of the text, which has nothing after it.
inline bool dropsAComma(const char *text, std::size_t length, CommaRule rule) {
  if (rule == CommaRule::KeepAll) return false;
  for (std::size_t at = findByte(text, length, ','); at != length;) {
    char fourAfter[4] = {};
    std::memcpy(fourAfter, text + at + 1, std::min(sizeof fourAfter, length - at - 1));
    if (dropsComma(loadLittle<std::uint32_t>(fourAfter))) return true;
    at += 1 + findByte(text + at + 1, length - at - 1, ',');
  }
  return false;
}

// The commas the rule drops out of a NUL-terminated text, in place. Null is
// ignored.
void removeCommas(char *text, CommaRule rule);

}  // namespace sepfmt::engine
