#include "host/format/number_text.h"

#include <algorithm>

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

}  // namespace

void renderNumber(const Decimal &value, const NumberStyle &style, RenderedText &out) {
  const int places = style.decimals < 0 ? 0 : style.decimals;
  // Rounded by the style's rounding place, then to the places written (no
  // further than the value's own decimals).
  const Decimal rounded = value.roundedTo(style.roundingPower).roundedTo(-places);
  char digits[Decimal::MaxDigits];
  const int length = rounded.mantissaDigits(digits);
  const int scale = rounded.scale();

  // A value below 1 loses its "0" only when decimals follow; a zero that
  // rounding made out of a negative value is not negative.
  const bool negative = rounded.isNegative();
  const int integerLength = length - scale;
  const bool integerDigits = integerLength > 0 && !(integerLength == 1 && digits[0] == '0');
  const bool zeroBeforeMark = !integerDigits && (places == 0 || style.leadingZero);
  // The text is measured first and written in place, in one piece.
  std::size_t size = zeroBeforeMark ? 1 : 0;
  if (integerDigits)
    size += static_cast<std::size_t>(integerLength) +
            static_cast<std::size_t>((integerLength - 1) / 3) * style.thousands.size();
  if (places > 0) size += style.decimalMark.size() + static_cast<std::size_t>(places);
  out.text.resize(size);
  char *to = out.text.data();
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
