#include "host/format/number_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/core/short_copy.h"

namespace sepfmt::host {

namespace {

// The integer digits with the separator between groups of three, at `to`;
// returns the end.
char *putGrouped(char *to, const char *digits, int length, const std::string &separator) {
  if (separator.empty()) return std::copy_n(digits, length, to);
  const int first = length % 3 == 0 ? 3 : length % 3;
  to = putBytes(to, digits, static_cast<std::size_t>(first));
  for (int i = first; i < length; i += 3) {
    to = putBytes(to, separator);
    to = std::copy_n(digits + i, 3, to);
  }
  return to;
}

// The most decimals putPlainNumber writes, and the room it needs: 20
// digits, 6 separators between their groups, a decimal mark and the
// decimals.
constexpr int MaxPlainPlaces = 32;
constexpr std::size_t PlainNumberBytes = 20 + 6 + 1 + MaxPlainPlaces;

// "000" to "999", four bytes apart: the digits of a group of three.
constexpr std::array<char, 4000> ThreeDigits = [] {
  std::array<char, 4000> digits{};
  for (int i = 0; i < 1000; ++i) {
    digits[4 * i] = static_cast<char>('0' + i / 100);
    digits[4 * i + 1] = static_cast<char>('0' + i / 10 % 10);
    digits[4 * i + 2] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

// The last `count` (1 to 3) digits of `group` (below 1000), before `at`.
char *putGroupDigits(char *at, std::uint64_t group, int count) {
  at -= count;
  std::memcpy(at, &ThreeDigits[4 * group + 3 - static_cast<std::size_t>(count)],
              static_cast<std::size_t>(count));
  return at;
}

// The usual number, written in one pass from its last digit back, three
// digits at a time: a magnitude of 64 bits, rounded to `places` decimals,
// at most MaxPlainPlaces of them, with a thousands separator and a decimal
// mark of one byte or none. False for any other, which the general path
// writes.
bool putPlainNumber(const Decimal &rounded, int places, const NumberStyle &style,
                    std::string &text) {
  const std::optional<std::uint64_t> magnitude = rounded.smallMagnitude();
  if (!magnitude || places > MaxPlainPlaces || style.thousands.size() > 1 ||
      style.decimalMark.size() > 1)
    return false;
  char buffer[PlainNumberBytes];
  char *const end = buffer + sizeof buffer;
  char *at = end;
  std::uint64_t rest = *magnitude;
  if (places > 0) {
    // The decimals: zeros past the value's own, then its own digits.
    const int zeros = places - rounded.scale();
    at -= zeros;
    std::fill_n(at, zeros, '0');
    for (int left = rounded.scale(); left > 0;) {
      const int count = left < 3 ? left : 3;
      const std::uint64_t unit = count == 3 ? 1000 : count == 2 ? 100 : 10;
      at = putGroupDigits(at, rest % unit, count);
      rest /= unit;
      left -= count;
    }
    if (!style.decimalMark.empty()) *--at = style.decimalMark[0];
  }
  if (rest == 0) {
    // A value below 1 loses its "0" only when decimals follow.
    if (places == 0 || style.leadingZero) *--at = '0';
  } else {
    for (; rest >= 1000; rest /= 1000) {
      at = putGroupDigits(at, rest % 1000, 3);
      if (!style.thousands.empty()) *--at = style.thousands[0];
    }
    at = putGroupDigits(at, rest, rest >= 100 ? 3 : rest >= 10 ? 2 : 1);
  }
  text.assign(at, static_cast<std::size_t>(end - at));
  return true;
}

// Any other number: its digits first, then the text measured and written
// in place, in one piece.
void putNumber(const Decimal &rounded, int places, const NumberStyle &style, std::string &text) {
  char digits[Decimal::MaxDigits];
  const int length = rounded.mantissaDigits(digits);
  const int scale = rounded.scale();

  // A value below 1 loses its "0" only when decimals follow.
  const int integerLength = length - scale;
  const bool integerDigits = integerLength > 0 && !(integerLength == 1 && digits[0] == '0');
  const bool zeroBeforeMark = !integerDigits && (places == 0 || style.leadingZero);
  std::size_t size = zeroBeforeMark ? 1 : 0;
  if (integerDigits)
    size += static_cast<std::size_t>(integerLength) +
            static_cast<std::size_t>((integerLength - 1) / 3) * style.thousands.size();
  if (places > 0) size += style.decimalMark.size() + static_cast<std::size_t>(places);
  text.resize(size);
  char *to = text.data();
  if (integerDigits) to = putGrouped(to, digits, integerLength, style.thousands);
  if (zeroBeforeMark) *to++ = '0';
  if (places > 0) {
    to = putBytes(to, style.decimalMark);
    // The fraction: zeros before its first digit, its digits, then zeros
    // up to the places written.
    if (integerLength < 0) to = std::fill_n(to, -integerLength, '0');
    const int fractionStart = integerLength > 0 ? integerLength : 0;
    to = putBytes(to, digits + fractionStart, static_cast<std::size_t>(length - fractionStart));
    std::fill_n(to, places - scale, '0');
  }
}

}  // namespace

void renderNumber(const Decimal &value, const NumberStyle &style, RenderedText &out) {
  // Rounded by the style's rounding place, then to the places written (no
  // further than the value's own decimals); a value with its own decimals
  // is written as it is.
  const int places = style.ownDecimals ? value.scale() : std::max(style.decimals, 0);
  const Decimal rounded =
      style.ownDecimals ? value : value.roundedTo(style.roundingPower).roundedTo(-places);
  if (!putPlainNumber(rounded, places, style, out.text))
    putNumber(rounded, places, style, out.text);

  // A zero that rounding made out of a negative value is not negative.
  const bool negative = rounded.isNegative();
  out.prefix.clear();
  out.suffix.clear();
  const bool symbolBefore = !style.symbol.empty() && style.symbolFirst;
  const bool symbolAfter = !style.symbol.empty() && !style.symbolFirst;
  auto appendSymbolBefore = [&](std::string &to) {
    if (!symbolBefore) return;
    to += style.symbol;
    if (style.symbolSpace) to += ' ';
  };
  auto appendSymbolAfter = [&](std::string &to) {
    if (!symbolAfter) return;
    if (style.symbolSpace) to += ' ';
    to += style.symbol;
  };
  if (!negative) {
    appendSymbolBefore(out.prefix);
    appendSymbolAfter(out.suffix);
    return;
  }
  switch (style.negative) {
    case NegativeStyle::Parentheses:
      out.prefix = "(";
      appendSymbolBefore(out.prefix);
      appendSymbolAfter(out.suffix);
      out.suffix += ')';
      break;
    case NegativeStyle::LeadingMinus:
      if (style.signInsideSymbol && symbolBefore) {
        appendSymbolBefore(out.prefix);
        out.prefix += '-';
      } else {
        out.prefix = "-";
        appendSymbolBefore(out.prefix);
      }
      appendSymbolAfter(out.suffix);
      break;
    case NegativeStyle::TrailingMinus:
      appendSymbolBefore(out.prefix);
      if (style.signInsideSymbol && symbolAfter) {
        out.suffix = "-";
        appendSymbolAfter(out.suffix);
      } else {
        appendSymbolAfter(out.suffix);
        out.suffix += '-';
      }
      break;
  }
}

RenderedText renderNumber(const Decimal &value, const NumberStyle &style) {
  RenderedText result;
  renderNumber(value, style, result);
  return result;
}

}  // namespace sepfmt::host
