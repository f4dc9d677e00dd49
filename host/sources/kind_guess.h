// A column's kind guessed from its values, for a report implied from the
// data: numbers, truth values and dates where every value seen is one in
// the form it is written back as (value.h, hasAsReadForm), else text.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "host/values/value_kind.h"

namespace sepfmt::host {

class KindGuess {
 public:
  // A field of a CSV file; an empty one says nothing.
  void addText(std::string_view text);
  // A value of a JSON record; null says nothing. A number is a number only
  // in plain digits, a text that is an ISO date a date.
  void addJson(const nlohmann::json &value);
  // KindNumber, KindBoolean, KindDate, or KindString when the values agree
  // on none of them or there were none.
  ValueKind kind() const;

 private:
  bool seen_ = false;
  bool number_ = true;
  bool boolean_ = true;
  bool date_ = true;
};

}  // namespace sepfmt::host
