// A field's own format: how the report shows a value of the field's kind.
// The host renders by it when the plug-in asks for the report's text of a
// field and for the cells of a grid.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "host/values/value_kind.h"

namespace sepfmt::host {

enum class NegativeStyle { LeadingMinus, TrailingMinus, Parentheses };

// Everything that decides how a number is written.
struct NumberStyle {
  int decimals = 0;
  int roundingPower = 0;  // rounded to a multiple of 10^roundingPower first
  // Each value with its own decimals, never rounded ("decimals": "own"):
  // 1.50 stays 1.50, 3.14159 stays 3.14159.
  bool ownDecimals = false;
  std::string thousands;  // between groups of three integer digits; empty: none
  std::string decimalMark = ".";
  NegativeStyle negative = NegativeStyle::LeadingMinus;
  bool leadingZero = true;  // "0.5" rather than ".5"
  std::string symbol;       // a currency symbol; empty: none
  bool symbolFirst = true;
  bool symbolSpace = false;       // a space between symbol and number
  bool signInsideSymbol = false;  // "$-1" rather than "-$1"
};

struct ReportFormat {
  ValueKind kind = KindString;
  NumberStyle number;
  std::string pattern;  // dates and times: "yyyy-MM-dd", "HH:mm:ss", ...
  std::string trueText = "True";
  std::string falseText = "False";
};

// The format a report shows a kind in when the report file names none.
ReportFormat defaultFormat(ValueKind kind);
// The format of a column whose values are written as the data has them:
// numbers with their own digits and no grouping, truth values as true and
// false, dates as yyyy-MM-dd.
ReportFormat asReadFormat(ValueKind kind);
// `base` changed by the keys of a "format" object. Throws
// HostError(ErrorKind::Report) for an unknown key or a bad value.
ReportFormat applyFormatKeys(ReportFormat base, const nlohmann::json &keys,
                             const std::string &where);

}  // namespace sepfmt::host
