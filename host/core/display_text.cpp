#include "host/core/display_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sepfmt::host {

namespace {

constexpr char ReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::size_t invalidUtf8At(std::string_view text) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Most data is ASCII: eight bytes at a time while it is.
    std::uint64_t word = 0;
    if (i + sizeof word <= size) {
      std::memcpy(&word, bytes + i, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        i += sizeof word;
        continue;
      }
    }
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length by the lead byte, and the range of the second byte that
    // keeps out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return ValidUtf8;
}

std::string fromWindows1252(std::string_view text) {
  std::string out;
  const iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // No converter installed: ASCII stays, every other byte is unknown.
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 0x80)
        out.push_back(c);
      else
        out += ReplacementCharacter;
    }
    return out;
  }
  char *in = const_cast<char *>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char block[256];
    char *to = block;
    std::size_t outLeft = sizeof block;
    const std::size_t result = iconv(converter, &in, &inLeft, &to, &outLeft);
    out.append(block, static_cast<std::size_t>(to - block));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the code page leaves undefined.
      out += ReplacementCharacter;
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return out;
}

std::string displayText(std::string_view text) {
  return isValidUtf8(text) ? std::string(text) : fromWindows1252(text);
}

}  // namespace sepfmt::host
