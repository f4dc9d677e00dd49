/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, keeping no state between calls.
 * Toward the driver, toWide decodes each code point and splits those above 0xFFFF into surrogate
 * pairs. The other way, appendUtf8 joins pairs and stops at a lone surrogate, while fromWide
 * builds on it to replace such a unit and carry on.
 */
#include "host/sources/odbc_text.h"

namespace sepfmt::host {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Checks nothing itself: callers pass no surrogate and nothing above 0x10FFFF. U+20AC comes out as
// E2 82 AC.
void appendCodePoint(char32_t point, std::string &out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point of UTF-8 at `at` in `text`, moving `at` past it; U+FFFD
// for a byte that starts none.
char32_t nextCodePoint(std::string_view text, std::size_t &at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t point = 0;
  // The smallest code point that needs this many bytes, kept to refuse overlong forms below.
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, point = lead & 0x1Fu, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, point = lead & 0x0Fu, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, point = lead & 0x07u, lowest = 0x10000;
  } else {
    return Replacement;
  }
  for (int i = 0; i < more; ++i) {
    // `at` stays on the byte that breaks the sequence, so that byte is decoded next: E2 41 gives
    // U+FFFD, then "A".
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
      return Replacement;
    point = (point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
  }
  if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
    return Replacement;
  return point;
}

}  // namespace

WideText toWide(std::string_view text) {
  WideText wide;
  // Enough for any input, since no code point takes more UTF-16 units than UTF-8 bytes.
  wide.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t point = nextCodePoint(text, at);
    if (point < 0x10000) {
      wide += static_cast<SQLWCHAR>(point);
    } else {
      // U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
      wide += static_cast<SQLWCHAR>(0xD800 + ((point - 0x10000) >> 10));
      wide += static_cast<SQLWCHAR>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return wide;
}

bool appendUtf8(const SQLWCHAR *units, std::size_t count, std::string &out) {
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t unit = units[i];
    if (unit < 0x80) {
      out += static_cast<char>(unit);
      continue;
    }
    if (isHighSurrogate(unit)) {
      if (i + 1 == count || !isLowSurrogate(units[i + 1])) return false;
      appendCodePoint(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00), out);
      continue;
    }
    if (isLowSurrogate(unit)) return false;
    appendCodePoint(unit, out);
  }
  return true;
}

std::string fromWide(const SQLWCHAR *units, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // A surrogate passed alone fails before anything is appended, so trying again with two units
    // leaves no stray bytes in `text`.
    if (!appendUtf8(units + i, 1, text)) {
      // A pair goes whole; a lone half is replaced.
      if (i + 1 < count && appendUtf8(units + i, 2, text)) {
        ++i;
        continue;
      }
      appendCodePoint(Replacement, text);
    }
  }
  return text;
}

}  // namespace sepfmt::host
