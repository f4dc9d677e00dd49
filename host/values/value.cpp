/*
 * Turns the text or JSON of one value into a Value of a given kind, or throws with the value's
 * place. valueFromText and valueFromJson return a new Value while readValue writes over an
 * existing one; whichever is used, numbers end in readNumber, which holds the range checks. The
 * checkAsRead overloads are a separate, stricter test that builds no Value and refuses spellings
 * the conversions would accept. compareValues and canonicalText work on finished Values and depend
 * on which alternative the variant holds.
 */
#include "host/values/value.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "host/core/host_error.h"
#include "host/values/json_reader.h"
#include "host/values/text_check.h"

namespace sepfmt::host {

namespace {

// Never returns, so functions with a result, such as booleanFromText, can end on this call.
[[noreturn]] void badValue(ValueKind kind, std::string_view text, const ValuePlace &place) {
  fail(ErrorKind::Report,
       place.text() + ": \"" + std::string(text) + "\" is not a valid " + kindName(kind));
}

// The number into `number`, in place: a copy of what Decimal::parse
// returned would be read back wider than it was stored, which stalls the
// load until the stores are done.
void readNumber(Decimal &number, ValueKind kind, std::string_view text, const ValuePlace &place) {
  if (!Decimal::parse(text, number)) {
    // Tells a number too large or too fine from a text that is no number: forty nines have the
    // form and get the range message, "12x" does not and is called invalid.
    if (Decimal::hasNumberForm(text))
      fail(ErrorKind::Report, place.text() + ": the number " + std::string(text) +
                                  " cannot be held exactly (" + DecimalRange + ")");
    badValue(kind, text, place);
  }
  if (isWholeNumberKind(kind)) {
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    wholeNumberRange(kind, lowest, highest);
    // Refuses a fraction as well as a number out of range: 12.5 fails for a whole-number kind
    // whatever its limits.
    if (!number.isIntegerWithin(lowest, highest)) badValue(kind, text, place);
  }
}

Decimal numberFromText(ValueKind kind, std::string_view text, const ValuePlace &place) {
  Decimal number;
  readNumber(number, kind, text, place);
  return number;
}

// Case matters: "True" is refused. An empty text does not get this far, as valueFromText has
// already made it an empty value.
Value booleanFromText(std::string_view text, const ValuePlace &place) {
  if (text == "true" || text == "1" || text == "yes") return true;
  if (text == "false" || text == "0" || text == "no") return false;
  badValue(KindBoolean, text, place);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// [-](0|[1-9]digits)[.digits], not a negative zero, and held exactly.
bool hasPlainNumberForm(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const std::size_t integerStart = i;
  bool nonZero = false;
  // nonZero is kept across both digit loops so that the sign can be judged at the end.
  for (; i < text.size() && isDigit(text[i]); ++i) nonZero = nonZero || text[i] != '0';
  const std::size_t integerDigits = i - integerStart;
  // "007" and ".5" are refused here; "0.5" passes, its single integer digit being allowed to be 0.
  if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0')) return false;
  std::size_t digits = integerDigits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    for (; i < text.size() && isDigit(text[i]); ++i) nonZero = nonZero || text[i] != '0';
    if (i == fractionStart) return false;
    digits += i - fractionStart;
  }
  // Anything left over fails, such as the exponent of "1e3". "-0.00" fails because no digit is
  // other than 0, while "-0.01" passes.
  if (i != text.size() || (integerStart == 1 && !nonZero)) return false;
  // Up to 18 digits always fit; more only within what a Decimal holds.
  Decimal number;
  return digits <= 18 || Decimal::parse(text, number);
}

// What a kind's values look like as read, for the message about one that
// does not.
std::string asReadFormDescription(ValueKind kind) {
  switch (categoryOf(kind)) {
    case ValueCategory::Number:
      return "a number of plain digits, such as -12.50";
    case ValueCategory::Boolean:
      return "true or false";
    case ValueCategory::Date:
      return "a date yyyy-MM-dd";
    // Times and date-times get this general wording; text columns are never refused, so they need
    // none.
    default:
      return "a value of its kind";
  }
}

[[noreturn]] void notAsRead(ValueKind kind, const std::string &shown, const ValuePlace &place) {
  const std::string column(place.column);
  fail(ErrorKind::Report, place.text() + ": " + shown + " does not fit the column's kind, " +
                              kindName(kind) + " (" + asReadFormDescription(kind) +
                              "), and is never converted; --text-columns " + column +
                              " keeps the column as it is written, --column-kind " + column +
                              "=KIND gives it another kind");
}

}  // namespace

bool hasAsReadForm(ValueKind kind, std::string_view text) {
  // An empty text fits every kind, since valueFromText reads it as an empty value, or as an empty
  // string for text.
  if (text.empty()) return true;
  switch (categoryOf(kind)) {
    case ValueCategory::Number:
      return hasPlainNumberForm(text);
    case ValueCategory::Boolean:
      // Narrower than booleanFromText: "1" and "yes" are refused here.
      return text == "true" || text == "false";
    case ValueCategory::Date:
      // The length test holds dates to the ten characters of yyyy-MM-dd, whatever else parseDate
      // may take.
      return text.size() == 10 && parseDate(text).has_value();
    case ValueCategory::Time:
      return parseTime(text).has_value();
    case ValueCategory::DateTime:
      return parseDateTime(text).has_value();
    case ValueCategory::Text:
      return true;
  }
  return true;
}

void checkAsRead(ValueKind kind, std::string_view text, const ValuePlace &place) {
  if (!hasAsReadForm(kind, text)) notAsRead(kind, "\"" + std::string(text) + "\"", place);
}

void checkAsRead(ValueKind kind, const nlohmann::json &json, const ValuePlace &place) {
  const ValueCategory category = categoryOf(kind);
  if (json.is_null() || category == ValueCategory::Text) return;
  bool fits = false;
  if (category == ValueCategory::Number) {
    const std::optional<std::string> number = jsonNumberText(json);
    // Judged by the number's own spelling, so 1e3 is refused though it equals 1000. A JSON string
    // such as "12" has no number text and does not fit either.
    fits = number && hasPlainNumberForm(*number);
  } else if (category == ValueCategory::Boolean) {
    fits = json.is_boolean();
  } else {
    // is_string() must come first, as get_ref throws on another type. The empty string that
    // hasAsReadForm lets through is refused here: in JSON, null stands for a missing value.
    fits = json.is_string() && hasAsReadForm(kind, json.get_ref<const std::string &>()) &&
           !json.get_ref<const std::string &>().empty();
  }
  if (!fits) notAsRead(kind, jsonForMessage(json), place);
}

std::string ValuePlace::text() const {
  std::string place(where);
  if (line != 0) place += ": line " + std::to_string(line);
  if (!column.empty()) place += ", column \"" + std::string(column) + "\"";
  return place;
}

std::partial_ordering compareValues(const Value &a, const Value &b) {
  // Values of different types, an empty one and a number for instance, are neither less, greater
  // nor equal. This test also ensures that std::get<T>(b) below finds its type.
  if (a.index() != b.index()) return std::partial_ordering::unordered;
  return std::visit(
      [&b](const auto &left) -> std::partial_ordering {
        using T = std::decay_t<decltype(left)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return std::partial_ordering::equivalent;
        } else {
          return left <=> std::get<T>(b);
        }
      },
      a);
}

// The leading digit is the variant's index, so the text "5" and the number 5 get different keys,
// and an empty value is that digit alone. Keys change if the variant's alternatives are reordered.
std::string canonicalText(const Value &value) {
  std::string key(1, static_cast<char>('0' + value.index()));
  std::visit(
      [&key](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        // Equal numbers share a key because toString drops trailing zeros: 1.50 and 1.5 both add
        // "1.5". The date 2024-03-07 adds 20240307, and 09:05:00 adds 90500.
        if constexpr (std::is_same_v<T, Decimal>)
          key += v.toString();
        else if constexpr (std::is_same_v<T, bool>)
          key += v ? "1" : "0";
        else if constexpr (std::is_same_v<T, Date>)
          key += std::to_string(v.year * 10000 + v.month * 100 + v.day);
        else if constexpr (std::is_same_v<T, TimeOfDay>)
          key += std::to_string(v.hour * 10000 + v.minute * 100 + v.second);
        else if constexpr (std::is_same_v<T, DateTime>)
          key += std::to_string(v.date.year * 10000 + v.date.month * 100 + v.date.day) + "T" +
                 std::to_string(v.time.hour * 10000 + v.time.minute * 100 + v.time.second);
        else if constexpr (std::is_same_v<T, std::string>)
          key += v;
      },
      value);
  return key;
}

Value valueFromText(ValueKind kind, std::string_view text, const ValuePlace &place) {
  const ValueCategory category = categoryOf(kind);
  if (category == ValueCategory::Text) {
    checkValueText(text, place);
    return std::string(text);
  }
  // Must follow the text branch, where an empty text stays an empty string.
  if (text.empty()) return std::monostate{};
  switch (category) {
    case ValueCategory::Number:
      return numberFromText(kind, text, place);
    case ValueCategory::Boolean:
      return booleanFromText(text, place);
    case ValueCategory::Date:
      if (auto date = parseDate(text)) return *date;
      break;
    case ValueCategory::Time:
      if (auto time = parseTime(text)) return *time;
      break;
    case ValueCategory::DateTime:
      if (auto dateTime = parseDateTime(text)) return *dateTime;
      break;
    case ValueCategory::Text:
      break;
  }
  badValue(kind, text, place);
}

// Gives the same value as valueFromText, but reuses what `target` already holds, so that a string
// can keep its buffer from one record to the next.
void readValue(Value &target, ValueKind kind, std::string_view text, const ValuePlace &place) {
  const ValueCategory category = categoryOf(kind);
  if (category == ValueCategory::Text) {
    checkValueText(text, place);
    if (auto *kept = std::get_if<std::string>(&target))
      kept->assign(text);
    else
      target = std::string(text);
    return;
  }
  if (!text.empty() && category == ValueCategory::Number) {
    auto *number = std::get_if<Decimal>(&target);
    // The number is written straight into `target`, so after a throw its former value is gone.
    readNumber(number != nullptr ? *number : target.emplace<Decimal>(), kind, text, place);
    return;
  }
  if (!text.empty() && category == ValueCategory::Date) {
    const std::optional<Date> date = parseDate(text);
    if (!date) badValue(kind, text, place);
    target = *date;
    return;
  }
  // Takes booleans, times, date-times and the empty texts that the branches above let pass.
  target = valueFromText(kind, text, place);
}

Value valueFromJson(ValueKind kind, const nlohmann::json &json, const ValuePlace &place) {
  if (json.is_null()) return std::monostate{};
  const ValueCategory category = categoryOf(kind);
  // A JSON string is read like any other text, so "12.5" in quotes is accepted for a number kind.
  if (json.is_string()) return valueFromText(kind, json.get<std::string>(), place);
  // A number as it was written, never through a double.
  const std::optional<std::string> number = jsonNumberText(json);
  if (category == ValueCategory::Number && number) return numberFromText(kind, *number, place);
  if (category == ValueCategory::Boolean && json.is_boolean()) return json.get<bool>();
  // A text column keeps the number's spelling: 1.50 stays "1.50".
  if (category == ValueCategory::Text && number) return *number;
  if (category == ValueCategory::Text && json.is_boolean()) return json.dump();
  // Reached by arrays, objects and mismatches such as true in a number column.
  badValue(kind, jsonForMessage(json), place);
}

}  // namespace sepfmt::host
