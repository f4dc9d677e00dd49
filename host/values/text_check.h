// The one check of a text value before it reaches the plug-in, whatever
// its source (JSON, JSON Lines, CSV, a database): no NUL (the plug-in
// would end the text there), no more bytes than one write takes, and UTF-8
// like every other text the host reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/core/host_error.h"
#include "host/core/limits.h"

namespace sepfmt::host {

// ASCII without a NUL, the usual text: eight bytes at a time, a byte is
// refused when it is 0 or above 0x7F (a NUL's borrow may refuse its
// neighbour too, which only sends the text to the whole check).
inline bool isPlainAscii(std::string_view text) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  const char *at = text.data();
  std::size_t left = text.size();
  for (; left >= sizeof(std::uint64_t);
       at += sizeof(std::uint64_t), left -= sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if (((word - ones) | word) & highs) return false;
  }
  for (; left > 0; ++at, --left) {
    if (static_cast<unsigned char>(*at - 1) >= 0x7F) return false;
  }
  return true;
}

// What keeps the plug-in from writing `text` as it is, said for a message
// ("the text holds a NUL byte, ..."); empty when nothing does.
std::string textFault(std::string_view text);

// Refuses `text` with its place: `place.text()` names the source, the
// record and the column. Throws HostError(ErrorKind::Report).
template <typename Place>
void checkValueText(std::string_view text, const Place &place) {
  if (text.size() <= MaxValueBytes && isPlainAscii(text)) return;
  const std::string fault = textFault(text);
  if (!fault.empty()) fail(ErrorKind::Report, place.text() + ": " + fault);
}

}  // namespace sepfmt::host
