#include "host/format/number_format_styles.h"

#include <cstddef>
#include <cstring>

namespace sepfmt::host {

namespace {

// The most decimal places the host rounds at and writes, whatever the
// settings ask for: as many as a decimal holds.
constexpr int MaxSpecDecimals = Decimal::MaxScale;

// The code that rounds to units, which the plug-in also hands for more
// decimal places than the codes cover.
constexpr std::uint16_t UnitsCode = 6;
constexpr int MostCodedPlaces = 10;

}  // namespace

int roundingPowerForCode(std::uint16_t code, int decimalPlaces) {
  if (code == UnitsCode && decimalPlaces > MostCodedPlaces) return -decimalPlaces;
  if (code >= 1 && code <= 6) return code - 6;
  if (code >= 7 && code <= 12) return code - 6;
  if (code >= 13 && code <= 17) return 7 - code;
  return -decimalPlaces;
}

NumberStyle styleFromSpec(const NumberFormatSpec &spec) {
  NumberStyle style;
  style.decimals = spec.decimalPlaces < 0                 ? 0
                   : spec.decimalPlaces > MaxSpecDecimals ? MaxSpecDecimals
                                                          : spec.decimalPlaces;
  style.roundingPower = roundingPowerForCode(spec.roundingCode, style.decimals);
  style.thousands = spec.thousandsChar ? std::string(1, spec.thousandsChar) : "";
  style.decimalMark = std::string(1, spec.decimalChar ? spec.decimalChar : DefaultDecimalChar);
  switch (spec.negativeFormat) {
    case RPX_NEGATIVE_TRAILING_MINUS:
      style.negative = NegativeStyle::TrailingMinus;
      break;
    case RPX_NEGATIVE_PARENTHESES:
      style.negative = NegativeStyle::Parentheses;
      break;
    default:
      style.negative = NegativeStyle::LeadingMinus;
      break;
  }
  style.leadingZero = spec.leadingZero != 0;
  style.symbol = spec.currencySymbol ? spec.currencySymbol : "";
  style.symbolFirst = spec.symbolFirst != 0;
  style.symbolSpace = spec.symbolSpacing == 1;
  style.signInsideSymbol = spec.signInsideSymbol != 0;
  return style;
}

bool SpecStyleCache::Entry::matches(const NumberFormatSpec &other) const {
  // Every member before the symbol's pointer, then the symbol's text.
  const char *const symbol = other.currencySymbol ? other.currencySymbol : "";
  return filled && std::memcmp(&other, &spec, offsetof(NumberFormatSpec, currencySymbol)) == 0 &&
         (symbol[0] == '\0' ? style.symbol.empty() : style.symbol == symbol);
}

const NumberStyle &SpecStyleCache::styleFor(const NumberFormatSpec &spec) {
  for (const Entry &entry : entries_) {
    if (entry.matches(spec)) return entry.style;
  }
  Entry &entry = entries_[nextFree_];
  nextFree_ = (nextFree_ + 1) % Size;
  entry.style = styleFromSpec(spec);
  entry.spec = spec;
  entry.filled = true;
  return entry.style;
}

}  // namespace sepfmt::host
