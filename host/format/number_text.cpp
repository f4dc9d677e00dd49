#include "host/format/number_text.h"

namespace sepfmt::host {

namespace {

std::string groupThousands(const std::string &digits, const std::string &separator) {
  if (separator.empty()) return digits;
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace

RenderedText renderNumber(const Decimal &value, const NumberStyle &style) {
  const int places = style.decimals < 0 ? 0 : style.decimals;
  std::string integerDigits;
  std::string fractionDigits;
  const Decimal rounded = value.roundedTo(style.roundingPower);
  rounded.digits(places, integerDigits, fractionDigits);

  RenderedText result;
  // A value below 1 loses its "0" only when decimals follow; a zero that
  // rounding made out of a negative value is not negative.
  if (integerDigits == "0" && !fractionDigits.empty() && !style.leadingZero) integerDigits.clear();
  result.text = groupThousands(integerDigits, style.thousands);
  if (!fractionDigits.empty()) result.text += style.decimalMark + fractionDigits;
  const bool negative =
      rounded.isNegative() &&
      (integerDigits + fractionDigits).find_first_not_of("0") != std::string::npos;

  const std::string space = style.symbolSpace ? " " : "";
  const std::string symbolBefore =
      style.symbol.empty() || !style.symbolFirst ? "" : style.symbol + space;
  const std::string symbolAfter =
      style.symbol.empty() || style.symbolFirst ? "" : space + style.symbol;
  if (!negative) {
    result.prefix = symbolBefore;
    result.suffix = symbolAfter;
    return result;
  }
  switch (style.negative) {
    case NegativeStyle::Parentheses:
      result.prefix = "(" + symbolBefore;
      result.suffix = symbolAfter + ")";
      break;
    case NegativeStyle::LeadingMinus:
      result.prefix =
          style.signInsideSymbol && !symbolBefore.empty() ? symbolBefore + "-" : "-" + symbolBefore;
      result.suffix = symbolAfter;
      break;
    case NegativeStyle::TrailingMinus:
      result.prefix = symbolBefore;
      result.suffix =
          style.signInsideSymbol && !symbolAfter.empty() ? "-" + symbolAfter : symbolAfter + "-";
      break;
  }
  return result;
}

}  // namespace sepfmt::host
