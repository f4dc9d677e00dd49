#include "engine/comma_rule.h"

#include <cstring>

namespace sepfmt::engine {

void removeCommas(char *text, CommaRule rule) {
  if (text == nullptr || rule == CommaRule::KeepAll) return;
  // The text has no room after it: it goes through a copy, a part at a
  // time, each part followed by the four bytes its last commas are judged
  // by. A part before the last fills whole windows of 16, so no comma
  // after it is taken for one of its own.
  constexpr std::size_t Part = 64;
  constexpr std::size_t Judged = 4;
  static_assert(Part % 16 == 0);
  const std::size_t length = std::strlen(text);
  std::size_t kept = 0;
  for (std::size_t at = 0; at < length; at += Part) {
    const std::size_t size = std::min(Part, length - at);
    const std::size_t following = std::min(Judged, length - at - size);
    char part[Part + CommaRoom] = {};
    std::memcpy(part, text + at, size + following);
    bool keptComma = false;
    const std::size_t partKept = dropThousandsCommas(part, size, keptComma);
    // The bytes kept so far end at or before `at`, so none still to be read
    // is written over.
    std::memcpy(text + kept, part, partKept);
    kept += partKept;
  }
  text[kept] = '\0';
}

}  // namespace sepfmt::engine
