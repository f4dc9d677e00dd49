#include "host/format/number_text.h"

namespace sepfmt::host {

namespace {

void appendGrouped(std::string &out, const std::string &digits, const std::string &separator) {
  if (separator.empty()) {
    out += digits;
    return;
  }
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += separator;
    out.push_back(digits[i]);
  }
}

bool allZeros(const std::string &digits) {
  return digits.find_first_not_of('0') == std::string::npos;
}

}  // namespace

void renderNumber(const Decimal &value, const NumberStyle &style, RenderedText &out) {
  const int places = style.decimals < 0 ? 0 : style.decimals;
  // The digits of one number at a time, kept for their storage.
  thread_local std::string integerDigits;
  thread_local std::string fractionDigits;
  const Decimal rounded = value.roundedTo(style.roundingPower);
  rounded.digits(places, integerDigits, fractionDigits);

  out.prefix.clear();
  out.text.clear();
  out.suffix.clear();
  // A value below 1 loses its "0" only when decimals follow; a zero that
  // rounding made out of a negative value is not negative.
  const bool negative =
      rounded.isNegative() && !(allZeros(integerDigits) && allZeros(fractionDigits));
  if (!(integerDigits == "0" && !fractionDigits.empty() && !style.leadingZero))
    appendGrouped(out.text, integerDigits, style.thousands);
  if (!fractionDigits.empty()) {
    out.text += style.decimalMark;
    out.text += fractionDigits;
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
