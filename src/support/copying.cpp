/*
 * Null-tolerant copying over the platform's string functions, plus raw byte copies that check
 * nothing. A null source copies as emptyText, appends nothing and duplicates as null. The bounded
 * copy picks its method by the reported version on each call, so a version change takes effect at
 * once.
 */
#include <cstring>

#include "platform/code_page.h"
#include "platform/heap.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

// Windows 3.10 as major * 256 + minor: from it on the platform's bounded copy is used.
constexpr std::uint16_t PlatformCopyVersion = 0x030A;

std::uint16_t versionMajorMinor() {
  const auto low = static_cast<std::uint16_t>(platform::GetVersion() & 0xFFFF);
  // Swapping the bytes puts the major version on top, so that versions compare in order: 0x0A03
  // becomes 0x030A, above 0x0300 for 3.0.
  return static_cast<std::uint16_t>((low << 8) | (low >> 8));
}

// Copies whole characters while more room is left than the next one needs,
// so that a double-byte character is never cut in two.
char *copyWholeCharacters(char *dest, const char *src, std::uint16_t size) {
  std::uint16_t room = size;
  char *out = dest;
  for (const char *p = src; *p != '\0';) {
    const char *next = platform::AnsiNext(p);
    const auto length = static_cast<std::uint16_t>(next - p);
    // Stopping at equality keeps a byte for the NUL: size 4 takes three single-byte characters,
    // then room 1 stops the fourth.
    if (room <= length) break;
    while (p < next) *out++ = *p++;
    room = static_cast<std::uint16_t>(room - length);
  }
  *out = '\0';
  return dest;
}

}  // namespace

const char emptyText[] = "";

char *copyString(char *dest, const char *src) {
  if (dest == nullptr) return nullptr;
  return platform::lstrcpy(dest, src != nullptr ? src : emptyText);
}

char *appendString(char *dest, const char *src) {
  if (dest == nullptr) return nullptr;
  if (src == nullptr) return dest;
  return platform::lstrcat(dest, src);
}

char *copyStringN(char *dest, const char *src, std::uint16_t size) {
  if (dest == nullptr || size == 0) return nullptr;
  if (src == nullptr) src = emptyText;
  if (versionMajorMinor() >= PlatformCopyVersion) return platform::lstrcpyn(dest, src, size);
  return copyWholeCharacters(dest, src, size);
}

char *duplicateString(const char *text) {
  if (text == nullptr) return nullptr;
  // The block comes from the module heap and belongs to the caller.
  auto *copy = static_cast<char *>(platform::heapAlloc(std::strlen(text) + 1));
  if (copy == nullptr) return nullptr;
  return copyString(copy, text);
}

void *copyBytes(void *dest, const void *src, std::uint16_t count) {
  return std::memcpy(dest, src, count);
}

// Unlike copyBytes, the two ranges may overlap.
void *moveBytes(void *dest, const void *src, std::uint16_t count) {
  return std::memmove(dest, src, count);
}

}  // namespace sepfmt::support
