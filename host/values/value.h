// One value of a report record: nothing (an empty field), a decimal number,
// a truth value, a date, a time, a date with a time, or a text.
#pragma once

#include <compare>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "host/values/calendar.h"
#include "host/values/decimal.h"
#include "host/values/value_kind.h"

namespace sepfmt::host {

using Value = std::variant<std::monostate, Decimal, bool, Date, TimeOfDay, DateTime, std::string>;

inline bool isNull(const Value &value) {
  return std::holds_alternative<std::monostate>(value);
}

// Orders two values of the same kind (for minimum and maximum).
std::partial_ordering compareValues(const Value &a, const Value &b);
// A text that two values share exactly when they are of one kind and
// compare equal (1.50 and 1.5 alike), for keys of values.
std::string canonicalText(const Value &value);

// Where a value stands, for the message about a bad one; the text is put
// together only then.
struct ValuePlace {
  std::string_view where;   // "sales.csv: line 4", or "sales.csv" with `line`
  std::string_view column;  // empty when the place says it all
  long long line = 0;       // 0 when `where` says it all
  std::string text() const;
};

// A value of `kind` from its text (a CSV field). An empty text is nothing,
// except for the text kinds, where it is the empty text. Throws
// HostError(ErrorKind::Report) naming the place.
Value valueFromText(ValueKind kind, std::string_view text, const ValuePlace &place);
// The same into `target`, reusing the storage of a text it holds.
void readValue(Value &target, ValueKind kind, std::string_view text, const ValuePlace &place);
// A value of `kind` from JSON (inline data, JSON Lines, constants).
Value valueFromJson(ValueKind kind, const nlohmann::json &json, const ValuePlace &place);

// Whether a text is a value of `kind` in the one form that a column of
// values as read (asReadFormat) writes back unchanged: a number of plain
// digits without leading zeros or a negative zero (-12.50), true or false,
// a date as yyyy-MM-dd. Every text fits a text kind, the empty text any.
bool hasAsReadForm(ValueKind kind, std::string_view text);
// Throws HostError(ErrorKind::Report) for a value of a column as read that
// does not have that form, naming the place, the kind and the options that
// take it as it is; the values read from CSV text and from JSON.
void checkAsRead(ValueKind kind, std::string_view text, const ValuePlace &place);
void checkAsRead(ValueKind kind, const nlohmann::json &json, const ValuePlace &place);

}  // namespace sepfmt::host
