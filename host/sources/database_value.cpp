/*
 * Turns one value as a database answers it into the report value of a column of a given kind.
 * readDatabaseValue settles Null first, then picks a path by the kind's category. Each path either
 * stores a value and returns or ends in doesNotFit, which names the row, the column and what was
 * found. The texts are views, so nothing is copied until a value is stored or a message is built.
 */
#include "host/sources/database_value.h"

#include <charconv>

#include "host/core/host_error.h"
#include "host/values/text_check.h"

namespace sepfmt::host {

namespace {

const char *typeName(DatabaseType type) {
  switch (type) {
    case DatabaseType::Null:
      return "nothing";
    case DatabaseType::Integer:
      return "a whole number";
    case DatabaseType::Exact:
      return "a decimal";
    case DatabaseType::Float:
      return "a floating value";
    case DatabaseType::Boolean:
      return "a truth value";
    case DatabaseType::Date:
      return "a date";
    case DatabaseType::Time:
      return "a time";
    case DatabaseType::Timestamp:
      return "a timestamp";
    case DatabaseType::Text:
      return "a text";
    case DatabaseType::Binary:
      return "a binary value";
  }
  return "a value";
}

// The value's text: its own, or that of its number.
std::string_view textOf(const DatabaseValue &value, char (&buffer)[32]) {
  // For a number the returned view points into the caller's buffer, which must outlive it.
  if (!value.isNumber) return value.text;
  // The longest std::int64_t takes 20 characters with its sign, so 32 always suffice and the error
  // code needs no test.
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value.number);
  return std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer));
}

[[noreturn]] void doesNotFit(ValueKind kind, const DatabaseValue &value, const RowPlace &place) {
  char buffer[32];
  std::string message = place.text() + ": ";
  // The bytes of a binary value are no text, so the message names only its type.
  if (value.type == DatabaseType::Binary)
    message += std::string(typeName(value.type));
  else
    message +=
        std::string(typeName(value.type)) + " \"" + std::string(textOf(value, buffer)) + "\"";
  fail(ErrorKind::Report, message + " does not fit a " + kindName(kind) + " column");
}

// Text is let through because its characters may still spell a number; Decimal::parse decides that
// later.
bool isNumberType(DatabaseType type) {
  return type == DatabaseType::Integer || type == DatabaseType::Exact ||
         type == DatabaseType::Float || type == DatabaseType::Text;
}

void readNumber(Value &target, ValueKind kind, const DatabaseValue &value, const RowPlace &place) {
  if (!isNumberType(value.type)) doesNotFit(kind, value, place);
  // Parsed in place (see readValue).
  auto *kept = std::get_if<Decimal>(&target);
  Decimal &number = kept != nullptr ? *kept : target.emplace<Decimal>();
  if (value.isNumber)
    number = Decimal::fromInteger(value.number);
  else if (!Decimal::parse(value.text, number))
    doesNotFit(kind, value, place);
  if (isWholeNumberKind(kind)) {
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    wholeNumberRange(kind, lowest, highest);
    // The number is parsed straight into the target, so after this refusal the target no longer
    // holds its earlier value.
    if (!number.isIntegerWithin(lowest, highest)) doesNotFit(kind, value, place);
  }
}

// A database's truth value, the whole numbers 0 and 1 (SQLite has no other
// way to keep one), or the texts a CSV file may hold.
void readBoolean(Value &target, const DatabaseValue &value, const RowPlace &place) {
  const std::string_view text = value.text;
  switch (value.type) {
    case DatabaseType::Boolean:
      if (text == "t" || text == "f") {
        target = text == "t";
        return;
      }
      break;
    case DatabaseType::Integer:
      // An Integer handed over as a number has an empty text, so the two forms are tested apart. A
      // 2 in either form matches neither and is refused below.
      if (value.isNumber ? value.number == 0 || value.number == 1 : text == "0" || text == "1") {
        target = value.isNumber ? value.number == 1 : text == "1";
        return;
      }
      break;
    case DatabaseType::Text:
      // The comparison is exact, so "Yes" or "TRUE" is refused.
      if (text == "true" || text == "1" || text == "yes") {
        target = true;
        return;
      }
      if (text == "false" || text == "0" || text == "no") {
        target = false;
        return;
      }
      break;
    default:
      break;
  }
  doesNotFit(KindBoolean, value, place);
}

void readText(Value &target, const DatabaseValue &value, const RowPlace &place, ValueKind kind) {
  if (value.type == DatabaseType::Binary) doesNotFit(kind, value, place);
  char buffer[32];
  std::string_view text = textOf(value, buffer);
  // A truth value is written as the words that readBoolean also takes from a text, not as "t" or
  // "f".
  if (value.type == DatabaseType::Boolean) text = value.text == "t" ? "true" : "false";
  // The check comes before the target is touched, so a refused text leaves the old value in place.
  checkValueText(text, place);
  if (auto *kept = std::get_if<std::string>(&target))
    kept->assign(text);
  else
    target = std::string(text);
}

}  // namespace

std::string RowPlace::text() const {
  return std::string(source) + ": row " + std::to_string(row) + ", column \"" +
         std::string(column) + "\"";
}

void readDatabaseValue(Value &target, ValueKind kind, const DatabaseValue &value,
                       const RowPlace &place) {
  // Null fits a column of any kind, so it is settled before the kind is looked at.
  if (value.type == DatabaseType::Null) {
    target = std::monostate{};
    return;
  }
  const DatabaseType type = value.type;
  switch (categoryOf(kind)) {
    case ValueCategory::Number:
      readNumber(target, kind, value, place);
      return;
    case ValueCategory::Boolean:
      readBoolean(target, value, place);
      return;
    case ValueCategory::Text:
      readText(target, value, place, kind);
      return;
    case ValueCategory::Date:
      // A timestamp is refused rather than cut to its date: the query says
      // which it wants (CAST(x AS DATE)).
      if (type == DatabaseType::Date || type == DatabaseType::Text) {
        if (const std::optional<Date> date = parseDate(value.text)) {
          target = *date;
          return;
        }
      }
      break;
    case ValueCategory::Time:
      if (type == DatabaseType::Time || type == DatabaseType::Text) {
        if (const std::optional<TimeOfDay> time = parseTime(value.text)) {
          target = *time;
          return;
        }
      }
      break;
    case ValueCategory::DateTime:
      // A bare date is accepted here and paired with a value-initialised TimeOfDay, since widening
      // it drops nothing the database gave.
      if (type == DatabaseType::Date) {
        if (const std::optional<Date> date = parseDate(value.text)) {
          target = DateTime{*date, TimeOfDay{}};
          return;
        }
      }
      if (type == DatabaseType::Timestamp || type == DatabaseType::Text) {
        if (const std::optional<DateTime> dateTime = parseDateTime(value.text)) {
          target = *dateTime;
          return;
        }
      }
      break;
  }
  // Reached when the type does not suit the category or the text did not parse.
  doesNotFit(kind, value, place);
}

// Without a format argument, std::to_chars gives the shortest digits that read back as the same
// double, at most 24 characters. The view points into `buffer`, which must outlive it.
std::string_view shortestText(double number, char (&buffer)[32]) {
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace sepfmt::host
