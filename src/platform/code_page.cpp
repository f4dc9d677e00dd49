#include "platform/code_page.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform_state.h"

namespace sepfmt::platform {
namespace {

std::uint16_t supportedOrWestern(std::uint16_t codePage) {
  return codePage == CodePageJapanese ? CodePageJapanese : CodePageWestern;
}

std::uint16_t codePageFromEnvironment() {
  const char *value = std::getenv("SEPFMT_CODEPAGE");
  if (value != nullptr && std::strcmp(value, "932") == 0) return CodePageJapanese;
  return CodePageWestern;
}

bool isShiftJisLeadByte(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Windows-1252 upper-case letters outside ASCII and their lower-case forms.
std::uint8_t lowerWestern(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte + 0x20);
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<std::uint8_t>(byte + 0x20);
  switch (byte) {
    case 0x8A:  // S with caron
      return 0x9A;
    case 0x8C:  // OE ligature
      return 0x9C;
    case 0x8E:  // Z with caron
      return 0x9E;
    case 0x9F:  // Y with diaeresis
      return 0xFF;
    default:
      return byte;
  }
}

// Under Shift-JIS only the single-byte ASCII letters have a case.
std::uint8_t lowerJapanese(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte + 0x20);
  return byte;
}

}  // namespace

std::uint16_t currentCodePage() {
  std::uint16_t &codePage = platformState.loaded.codePage;
  if (codePage == 0) codePage = codePageFromEnvironment();
  return codePage;
}

void setCodePage(std::uint16_t codePage) {
  platformState.loaded.codePage = supportedOrWestern(codePage);
}

bool IsDBCSLeadByte(std::uint8_t byte) {
  return currentCodePage() == CodePageJapanese && isShiftJisLeadByte(byte);
}

// A lead byte directly before the NUL is no double-byte character: stepping
// over it by two would leave the text.
char *AnsiNext(const char *p) {
  if (*p == '\0') return const_cast<char *>(p);
  if (IsDBCSLeadByte(static_cast<std::uint8_t>(p[0])) && p[1] != '\0') {
    return const_cast<char *>(p + 2);
  }
  return const_cast<char *>(p + 1);
}

char *AnsiLower(char *text) {
  const bool japanese = currentCodePage() == CodePageJapanese;
  for (char *p = text; *p != '\0'; p = AnsiNext(p)) {
    if (AnsiNext(p) - p == 2) continue;  // a double-byte character has no case
    const auto byte = static_cast<std::uint8_t>(*p);
    *p = static_cast<char>(japanese ? lowerJapanese(byte) : lowerWestern(byte));
  }
  return text;
}

}  // namespace sepfmt::platform
