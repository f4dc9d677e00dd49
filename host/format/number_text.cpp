#include "host/format/number_text.h"

namespace sepfmt::host {

namespace {

// The integer digits with the separator between groups of three.
void appendGrouped(std::string &out, const char *digits, int length, const std::string &separator) {
  if (separator.empty()) {
    out.append(digits, static_cast<std::size_t>(length));
    return;
  }
  const int first = length % 3 == 0 ? 3 : length % 3;
  out.append(digits, static_cast<std::size_t>(first));
  for (int i = first; i < length; i += 3) {
    out += separator;
    out.append(digits + i, 3);
  }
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

  out.prefix.clear();
  out.text.clear();
  out.suffix.clear();
  // A value below 1 loses its "0" only when decimals follow; a zero that
  // rounding made out of a negative value is not negative.
  const bool negative = rounded.isNegative();
  const int integerLength = length - scale;
  if (integerLength > 0 && !(integerLength == 1 && digits[0] == '0'))
    appendGrouped(out.text, digits, integerLength, style.thousands);
  else if (places == 0 || style.leadingZero)
    out.text += '0';
  if (places > 0) {
    out.text += style.decimalMark;
    if (integerLength < 0) out.text.append(static_cast<std::size_t>(-integerLength), '0');
    const int fractionStart = integerLength > 0 ? integerLength : 0;
    out.text.append(digits + fractionStart, static_cast<std::size_t>(length - fractionStart));
    out.text.append(static_cast<std::size_t>(places - scale), '0');
  }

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
