// A value as a database answers it, and the report value it becomes in a
// column of a given kind. Numbers go from their text to exact decimals,
// never through a binary fraction; a value that does not fit the column's
// kind is refused with its row and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/values/value.h"

namespace sepfmt::host {

// What the database says a value is.
enum class DatabaseType {
  Null,
  Integer,    // a whole number
  Exact,      // a decimal of exact digits (NUMERIC)
  Float,      // a binary floating value, by its shortest text that reads back the same
  Boolean,    // "t" or "f"
  Date,       // "YYYY-MM-DD"
  Time,       // "HH:MM:SS"
  Timestamp,  // "YYYY-MM-DD HH:MM:SS"
  Text,       // any other value, by its text
  Binary,     // bytes that are no text
};

struct DatabaseValue {
  DatabaseType type = DatabaseType::Null;
  std::string_view text;
  // An Integer the database hands over as a number rather than a text:
  // `text` is then empty.
  bool isNumber = false;
  std::int64_t number = 0;
};

// Where a value stands: the source (the database file, or the report for a
// server), its row from 1 and its column's name. Made into a text only for
// a message.
struct RowPlace {
  std::string_view source;
  unsigned long long row = 0;
  std::string_view column;
  std::string text() const;  // "shop.db: row 4, column \"city\""
};

// `value` into `target` as a value of `kind`, reusing the storage of a text
// `target` holds. Throws HostError(ErrorKind::Report) naming the place when
// the value does not fit the kind, or is a text the plug-in cannot write as
// it is (the check of every text, text_check.h).
void readDatabaseValue(Value &target, ValueKind kind, const DatabaseValue &value,
                       const RowPlace &place);

// The shortest text that reads back as `number` ("0.1", "1e+300", "nan").
std::string_view shortestText(double number, char (&buffer)[32]);

}  // namespace sepfmt::host
