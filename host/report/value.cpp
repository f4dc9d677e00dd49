/*
 * Converts the text or JSON of one cell into a Value of the wanted kind, and compares such values.
 * The kind's category picks the conversion, and JSON strings and numbers pass through the text
 * conversions so that both inputs meet the same checks. An input that does not fit ends in
 * badValue, whose error names the place, the text and the kind.
 */
#include "host/report/value.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

[[noreturn]] void badValue(ValueKind kind, std::string_view text, const ValuePlace &place) {
  fail(ErrorKind::Report,
       place.text() + ": \"" + std::string(text) + "\" is not a valid " + kindName(kind));
}

Decimal numberFromText(ValueKind kind, std::string_view text, const ValuePlace &place) {
  const std::optional<Decimal> number = Decimal::parse(text);
  if (!number) badValue(kind, text, place);
  // A whole-number kind also needs a value that converts to an integer inside that kind's range;
  // other number kinds take whatever Decimal::parse accepts.
  if (isWholeNumberKind(kind)) {
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    wholeNumberRange(kind, lowest, highest);
    const std::optional<std::int64_t> whole = number->toInteger();
    if (!whole || *whole < lowest || *whole > highest) badValue(kind, text, place);
  }
  return *number;
}

Value booleanFromText(std::string_view text, const ValuePlace &place) {
  if (text == "true" || text == "1" || text == "yes") return true;
  if (text == "false" || text == "0" || text == "no") return false;
  badValue(KindBoolean, text, place);
}

// The shortest text that reads back as the same double, so 0.1 stays 0.1.
std::string numberText(const nlohmann::json &json) {
  // Integers skip the conversion to double, which is not exact above 2^53: 9007199254740993 would
  // come out as 9007199254740992.
  if (json.is_number_integer()) return json.dump();
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, json.get<double>());
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ValuePlace::text() const {
  std::string place(where);
  if (line != 0) place += ": line " + std::to_string(line);
  if (!column.empty()) place += ", column \"" + std::string(column) + "\"";
  return place;
}

std::partial_ordering compareValues(const Value &a, const Value &b) {
  // A null against a value is unordered, so <, > and == are all false for the pair; two nulls are
  // equivalent.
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

Value valueFromText(ValueKind kind, std::string_view text, const ValuePlace &place) {
  const ValueCategory category = categoryOf(kind);
  if (category == ValueCategory::Text) return std::string(text);
  // Must follow the text case: an empty text is a value of its own for a text kind and null for
  // the others.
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

void readValue(Value &target, ValueKind kind, std::string_view text, const ValuePlace &place) {
  const ValueCategory category = categoryOf(kind);
  if (category == ValueCategory::Text) {
    // Reuses the string already in the target, which can spare an allocation when many rows are
    // read; the result equals that of valueFromText.
    if (auto *kept = std::get_if<std::string>(&target))
      kept->assign(text);
    else
      target = std::string(text);
    return;
  }
  if (!text.empty() && category == ValueCategory::Number) {
    target = numberFromText(kind, text, place);
    return;
  }
  if (!text.empty() && category == ValueCategory::Date) {
    const std::optional<Date> date = parseDate(text);
    if (!date) badValue(kind, text, place);
    target = *date;
    return;
  }
  target = valueFromText(kind, text, place);
}

Value valueFromJson(ValueKind kind, const nlohmann::json &json, const ValuePlace &place) {
  if (json.is_null()) return std::monostate{};
  const ValueCategory category = categoryOf(kind);
  // A number or a date may be written as a JSON string; an empty one gives null unless the kind is
  // text.
  if (json.is_string()) return valueFromText(kind, json.get<std::string>(), place);
  if (category == ValueCategory::Number && json.is_number())
    return numberFromText(kind, numberText(json), place);
  if (category == ValueCategory::Boolean && json.is_boolean()) return json.get<bool>();
  if (category == ValueCategory::Text && (json.is_number() || json.is_boolean()))
    return json.is_number() ? numberText(json) : json.dump();
  badValue(kind, json.dump(), place);
}

}  // namespace sepfmt::host
