/*
 * Wraps the C string functions where they suffice and writes out the bounded copy and the two
 * comparisons by hand. Both comparisons return the difference of the first unlike bytes, so
 * callers may rely only on its sign. Pointers are used unchecked and must not be null.
 */
#include "platform/strings.h"

#include <cstring>

#include "platform/code_page.h"

namespace sepfmt::platform {
namespace {

std::uint8_t lowerSingleByte(std::uint8_t byte) {
  char one[2] = {static_cast<char>(byte), '\0'};
  AnsiLower(one);
  return static_cast<std::uint8_t>(one[0]);
}

int characterLength(const char *p) {
  return static_cast<int>(AnsiNext(p) - p);
}

}  // namespace

char *lstrcpy(char *dest, const char *src) {
  return std::strcpy(dest, src);
}

char *lstrcpyn(char *dest, const char *src, int size) {
  // Without room even for the NUL, dest stays untouched; size 4 with "abcdef" gives "abc".
  if (size <= 0) return dest;
  int copied = 0;
  while (copied < size - 1 && src[copied] != '\0') {
    dest[copied] = src[copied];
    ++copied;
  }
  dest[copied] = '\0';
  return dest;
}

char *lstrcat(char *dest, const char *src) {
  return std::strcat(dest, src);
}

// Byte order of the code page: unsigned bytes, a shorter text before a longer one.
int lstrcmp(const char *a, const char *b) {
  const auto *left = reinterpret_cast<const unsigned char *>(a);
  const auto *right = reinterpret_cast<const unsigned char *>(b);
  // Testing left alone is enough: if right ends first, the bytes differ and the loop stops.
  while (*left != '\0' && *left == *right) {
    ++left;
    ++right;
  }
  return static_cast<int>(*left) - static_cast<int>(*right);
}

// By character: single-byte characters compare in lower case, the bytes of a
// double-byte character compare as they stand.
int lstrcmpi(const char *a, const char *b) {
  while (true) {
    const int leftLength = characterLength(a);
    const int rightLength = characterLength(b);
    // The shorter character is padded with zero bytes, so both bytes of a double-byte character
    // take part.
    for (int i = 0; i < leftLength || i < rightLength; ++i) {
      auto left = static_cast<std::uint8_t>(i < leftLength ? a[i] : '\0');
      auto right = static_cast<std::uint8_t>(i < rightLength ? b[i] : '\0');
      if (leftLength == 1) left = lowerSingleByte(left);
      if (rightLength == 1) right = lowerSingleByte(right);
      if (left != right) return static_cast<int>(left) - static_cast<int>(right);
    }
    // The characters matched, so a NUL here means that b has ended too.
    if (*a == '\0') return 0;
    a += leftLength;
    b += rightLength;
  }
}

int lstrlen(const char *text) {
  return static_cast<int>(std::strlen(text));
}

}  // namespace sepfmt::platform
