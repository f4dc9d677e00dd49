// NumberFormatSpec from the regional settings, and the decimal places of each
// numeric value kind.
#include <cstdint>

#include "locale/format_specs.h"
#include "locale/intl_keys.h"

namespace sepfmt::locale {
namespace {

// How "iNegCurr" marks negative numbers and places the currency symbol.
struct NegativePattern {
  std::uint16_t negativeFormat;
  std::uint16_t symbolFirst;
  // 1 puts the minus between symbol and number, as in $-1 or 1-$; 0 leaves it outside the pair.
  std::uint16_t signInsideSymbol;
  std::uint16_t symbolSpacing;
};

constexpr std::uint16_t SymbolAgainstNumber = 2;
constexpr std::uint16_t SymbolSpaced = 1;

// The row number is the "iNegCurr" value, so the order of the rows matters; a row added at the end
// widens the accepted range through negativePatternCount.
constexpr NegativePattern negativePatterns[] = {
    {RPX_NEGATIVE_PARENTHESES, 1, 0, SymbolAgainstNumber},     // 0  ($1)
    {RPX_NEGATIVE_LEADING_MINUS, 1, 0, SymbolAgainstNumber},   // 1  -$1
    {RPX_NEGATIVE_LEADING_MINUS, 1, 1, SymbolAgainstNumber},   // 2  $-1
    {RPX_NEGATIVE_TRAILING_MINUS, 1, 0, SymbolAgainstNumber},  // 3  $1-
    {RPX_NEGATIVE_PARENTHESES, 0, 0, SymbolAgainstNumber},     // 4  (1$)
    {RPX_NEGATIVE_LEADING_MINUS, 0, 0, SymbolAgainstNumber},   // 5  -1$
    {RPX_NEGATIVE_TRAILING_MINUS, 0, 1, SymbolAgainstNumber},  // 6  1-$
    {RPX_NEGATIVE_TRAILING_MINUS, 0, 0, SymbolAgainstNumber},  // 7  1$-
    {RPX_NEGATIVE_LEADING_MINUS, 0, 0, SymbolSpaced},          // 8  -1 $
    {RPX_NEGATIVE_LEADING_MINUS, 1, 0, SymbolSpaced},          // 9  -$ 1
    {RPX_NEGATIVE_TRAILING_MINUS, 0, 0, SymbolSpaced},         // 10 1 $-
};
// Serves the values outside the table, such as -1 or 11, and describes the form (1 $).
constexpr NegativePattern otherNegativePattern = {RPX_NEGATIVE_PARENTHESES, 0, 0, SymbolSpaced};
constexpr std::int16_t negativePatternCount =
    static_cast<std::int16_t>(sizeof negativePatterns / sizeof negativePatterns[0]);

// Places and rounding code are stored together because the code depends on the places.
void setDecimalPlaces(std::int16_t places, std::uint16_t roundingCode) {
  NumberFormatSpec &spec = localeState.job.numberFormatSpec;
  spec.decimalPlaces = places;
  spec.roundingCode = roundingCode;
}

// A text that readProfileString leaves empty gives the NUL character; of a longer text only the
// first byte counts.
char firstCharacterOf(const char *key, const char *defaultText) {
  char buffer[SettingBufferSize];
  readProfileString(key, defaultText, buffer, sizeof buffer);
  return buffer[0];
}

}  // namespace

// Caches the currency digits as well as filling the record: setDigitsForKind reuses them, so this
// has to run first in a job. With "iCurrDigits" at 2 the cached pair is 2 places and rounding code
// 4 (6 - 2).
void readNumberSettings() {
  std::int16_t currencyDigits = 0;
  readProfileInt(CurrencyDigitsKey, &currencyDigits, CurrencyDigitsDefault);
  LocaleState::Job &job = localeState.job;
  job.currencyDecimalPlaces = currencyDigits;
  job.currencyRoundingCode = roundingCodeForDigits(currencyDigits);
  setDecimalPlaces(job.currencyDecimalPlaces, job.currencyRoundingCode);

  std::int16_t leadingZero = 0;
  readProfileInt(LeadingZeroKey, &leadingZero, LeadingZeroDefault);
  job.numberFormatSpec.leadingZero = leadingZero == 1 ? 1 : 0;

  std::int16_t negativeCurrency = 0;
  readProfileInt(NegativeCurrencyKey, &negativeCurrency, NegativeCurrencyDefault);
  // The setting can be any 16-bit value, so the range is tested before indexing: 1 picks row 1
  // (-$1), 11 gets the other pattern.
  const NegativePattern &pattern = negativeCurrency >= 0 && negativeCurrency < negativePatternCount
                                       ? negativePatterns[negativeCurrency]
                                       : otherNegativePattern;
  job.numberFormatSpec.negativeFormat = pattern.negativeFormat;
  job.numberFormatSpec.symbolFirst = pattern.symbolFirst;
  job.numberFormatSpec.signInsideSymbol = pattern.signInsideSymbol;
  job.numberFormatSpec.symbolSpacing = pattern.symbolSpacing;

  job.numberFormatSpec.decimalChar = firstCharacterOf(DecimalKey, DecimalDefault);
  job.numberFormatSpec.thousandsChar = firstCharacterOf(ThousandKey, ThousandDefault);
}

// The shared record keeps the places of the previous call, so a numeric value needs this call for
// its own kind before it is formatted. A kind above RPX_KIND_NUMBER_LAST changes nothing.
void setDigitsForKind(std::uint16_t kind) {
  if (kind > RPX_KIND_NUMBER_LAST) return;
  if (kind == RPX_KIND_DECIMAL) {
    // Unlike the currency digits, "iDigits" is read again at each call: 3 gives rounding code 3, 7
    // gives 14, and 0 gives 6.
    std::int16_t digits = 0;
    readProfileInt(DigitsKey, &digits, DigitsDefault);
    setDecimalPlaces(digits, roundingCodeForDigits(digits));
  } else if (kind == RPX_KIND_CURRENCY) {
    const LocaleState::Job &job = localeState.job;
    setDecimalPlaces(job.currencyDecimalPlaces, job.currencyRoundingCode);
  } else {
    // Whole numbers: no decimal places and no rounding code at all.
    setDecimalPlaces(0, 0);
  }
}

}  // namespace sepfmt::locale
