#include "platform/code_page.h"
#include "support/strings.h"

// Searches by character: only the first byte of each character is compared,
// so a trail byte never matches.
namespace sepfmt::support {
namespace {

std::uint8_t firstByte(const char *p) {
  return static_cast<std::uint8_t>(*p);
}

// The first of at most `count` characters whose first byte equals `byte`
// (when `wanted`) or differs from it (when not); null when none does.
const char *scan(const char *text, std::uint8_t byte, bool wanted, std::uint32_t count) {
  for (const char *p = text; *p != '\0' && count > 0; p = platform::AnsiNext(p), --count) {
    if ((firstByte(p) == byte) == wanted) return p;
  }
  return nullptr;
}

constexpr std::uint32_t Unlimited = 0xFFFFFFFF;

}  // namespace

const char *findChar(const char *text, std::uint8_t byte) {
  return scan(text, byte, true, Unlimited);
}

const char *findCharN(const char *text, std::uint8_t byte, std::uint16_t count) {
  return scan(text, byte, true, count);
}

const char *skipChar(const char *text, std::uint8_t byte) {
  return scan(text, byte, false, Unlimited);
}

const char *skipCharN(const char *text, std::uint8_t byte, std::uint16_t count) {
  return scan(text, byte, false, count);
}

}  // namespace sepfmt::support
