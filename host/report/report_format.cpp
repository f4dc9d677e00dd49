/*
 * Builds the formats that decide how a report writes its values. A format starts from
 * defaultFormat or asReadFormat for the value's kind, and applyFormatKeys then lays the keys of a
 * "format" object over it. Small helpers check each key's JSON type and length, and a bad value
 * ends in a report error that names its place. The functions share no state: formats are passed
 * and returned by value.
 */
#include "host/report/report_format.h"

#include <nlohmann/json.hpp>

#include "host/core/host_error.h"
#include "host/core/limits.h"

namespace sepfmt::host {

namespace {

// The most decimal places a report format may ask for.
constexpr int MaxReportDecimals = 18;

std::string stringKey(const nlohmann::json &value, const std::string &where, const char *key) {
  if (!value.is_string()) fail(ErrorKind::Report, where + ": \"" + key + "\" must be a text");
  return value.get<std::string>();
}

// A text the rendering repeats or expands, within its bound.
std::string boundedKey(const nlohmann::json &value, const std::string &where, const char *key,
                       std::size_t maxBytes) {
  std::string text = stringKey(value, where, key);
  // The bound is in bytes, not characters, and is inclusive: a euro sign in UTF-8 takes three of
  // them.
  if (text.size() > maxBytes)
    fail(ErrorKind::Report, where + ": \"" + key + "\" is " + std::to_string(text.size()) +
                                " bytes, more than the " + std::to_string(maxBytes) +
                                " it may take");
  return text;
}

bool boolKey(const nlohmann::json &value, const std::string &where, const char *key) {
  if (!value.is_boolean())
    fail(ErrorKind::Report, where + ": \"" + key + "\" must be true or false");
  return value.get<bool>();
}

// Names match exactly, case included. The function ends in fail without a return, so it relies on
// fail throwing.
NegativeStyle negativeStyle(const std::string &name, const std::string &where) {
  if (name == "minus") return NegativeStyle::LeadingMinus;
  if (name == "trailing") return NegativeStyle::TrailingMinus;
  if (name == "parentheses") return NegativeStyle::Parentheses;
  fail(ErrorKind::Report,
       where + ": \"negative\" must be \"minus\", \"trailing\" or \"parentheses\", not \"" + name +
           "\"");
}

}  // namespace

ReportFormat defaultFormat(ValueKind kind) {
  ReportFormat format;
  format.kind = kind;
  // Relies on the order of the kinds: those up to KindCurrency take number settings, so a kind
  // added to the enumeration must go on the right side of it.
  if (kind <= KindCurrency) {
    format.number.thousands = ",";
    format.number.decimals = kind == KindNumber || kind == KindCurrency ? 2 : 0;
    // The power is the negated decimals: 2 decimals give -2, which rounds to multiples of 0.01.
    // The two must change together.
    format.number.roundingPower = -format.number.decimals;
    if (kind == KindCurrency) format.number.symbol = "$";
  }
  // Kinds of other categories keep an empty pattern.
  switch (categoryOf(kind)) {
    case ValueCategory::Date:
      format.pattern = "yyyy-MM-dd";
      break;
    case ValueCategory::Time:
      format.pattern = "HH:mm:ss";
      break;
    case ValueCategory::DateTime:
      format.pattern = "yyyy-MM-dd HH:mm:ss";
      break;
    default:
      break;
  }
  return format;
}

ReportFormat asReadFormat(ValueKind kind) {
  // Starts from the default so that dates and times keep their patterns; only grouping, symbol,
  // decimals and truth texts differ.
  ReportFormat format = defaultFormat(kind);
  format.number.thousands.clear();
  format.number.symbol.clear();
  format.number.ownDecimals = true;
  format.trueText = "true";
  format.falseText = "false";
  return format;
}

// Works on its own copy, so a key that throws halfway leaves the caller's format as it was.
// Settings whose keys are absent keep the values they came with.
ReportFormat applyFormatKeys(ReportFormat format, const nlohmann::json &keys,
                             const std::string &where) {
  if (!keys.is_object()) fail(ErrorKind::Report, where + ": \"format\" must be an object");
  for (const auto &[key, value] : keys.items()) {
    // The type is tested before the text is fetched as a string. Any other text falls through to
    // the next branch, which refuses it.
    if (key == "decimals" && value.is_string() && value.get_ref<const std::string &>() == "own") {
      format.number.ownDecimals = true;
    } else if (key == "decimals") {
      // The integer test comes first, so a text or a fraction such as 2.5 is refused before it is
      // read as an int.
      if (!value.is_number_integer() || value.get<int>() < 0 ||
          value.get<int>() > MaxReportDecimals)
        fail(ErrorKind::Report, where +
                                    ": \"decimals\" must be \"own\" or a whole number from 0 to " +
                                    std::to_string(MaxReportDecimals));
      // Clears the flag a base from asReadFormat carries, so an explicit count wins. With 3, the
      // power becomes -3 and 1.23456 is rounded to 1.235.
      format.number.ownDecimals = false;
      format.number.decimals = value.get<int>();
      format.number.roundingPower = -format.number.decimals;
    } else if (key == "thousands") {
      // An empty text is accepted here and turns grouping off.
      format.number.thousands = boundedKey(value, where, "thousands", MaxFormatTextBytes);
    } else if (key == "decimal") {
      format.number.decimalMark = boundedKey(value, where, "decimal", MaxFormatTextBytes);
      // Without a mark 1.5 would read 15.
      if (format.number.decimalMark.empty())
        fail(ErrorKind::Report, where + ": \"decimal\" must not be empty");
    } else if (key == "negative") {
      format.number.negative = negativeStyle(stringKey(value, where, "negative"), where);
    } else if (key == "leadingZero") {
      format.number.leadingZero = boolKey(value, where, "leadingZero");
    } else if (key == "symbol") {
      format.number.symbol = boundedKey(value, where, "symbol", MaxFormatTextBytes);
    } else if (key == "symbolFirst") {
      format.number.symbolFirst = boolKey(value, where, "symbolFirst");
    } else if (key == "symbolSpace") {
      format.number.symbolSpace = boolKey(value, where, "symbolSpace");
    } else if (key == "pattern") {
      format.pattern = boundedKey(value, where, "pattern", MaxPatternBytes);
    } else if (key == "true") {
      format.trueText = stringKey(value, where, "true");
    } else if (key == "false") {
      format.falseText = stringKey(value, where, "false");
    } else {
      // Unknown keys are refused rather than skipped, so a misspelt one does not pass unnoticed.
      fail(ErrorKind::Report, where + ": unknown format key \"" + key + "\"");
    }
  }
  return format;
}

}  // namespace sepfmt::host
