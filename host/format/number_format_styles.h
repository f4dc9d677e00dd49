// The plug-in's NumberFormatSpec read as a NumberStyle, so that numbers the
// plug-in asks for are written by exactly the rules of the same renderer.
#pragma once

#include "host/report/report_format.h"
#include "host/values/decimal.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

// The power of ten a rounding code rounds to: codes 1 to 6 round to 10^-5
// ... 10^0, 7 to 12 to 10^1 ... 10^6, 13 to 17 to 10^-6 ... 10^-10. Code 0
// (and any other) rounds at the decimal places themselves, and so does code
// 6 for more than 10 places, where the codes end: a number is rounded where
// its printed decimals end.
int roundingPowerForCode(std::uint16_t code, int decimalPlaces);

// The decimal mark written for a record whose decimalChar is 0 (an empty
// setting), so that a number keeps its mark; the host warns about it.
constexpr char DefaultDecimalChar = '.';

// Decimal places are taken from 0 to Decimal::MaxScale.
NumberStyle styleFromSpec(const NumberFormatSpec &spec);

// The styles of the last few NumberFormatSpec contents seen (the plug-in
// changes the decimal places from field to field), each made again only when
// a member of the record, or the currency symbol's text, has changed.
class SpecStyleCache {
 public:
  const NumberStyle &styleFor(const NumberFormatSpec &spec);

 private:
  struct Entry {
    bool filled = false;
    NumberFormatSpec spec{};
    NumberStyle style;
    bool matches(const NumberFormatSpec &other) const;
  };
  static constexpr std::size_t Size = 4;
  Entry entries_[Size];
  std::size_t nextFree_ = 0;  // the entry replaced next
};

}  // namespace sepfmt::host
