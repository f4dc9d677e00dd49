/*
 * Each value can only strike kinds out: the flags start true and are and-ed down, so order does
 * not matter and one misfit rules a kind out for good.
 */
#include "host/sources/kind_guess.h"

#include <nlohmann/json.hpp>

#include "host/values/json_reader.h"
#include "host/values/value.h"

namespace sepfmt::host {

void KindGuess::addText(std::string_view text) {
  if (text.empty()) return;
  seen_ = true;
  number_ = number_ && hasAsReadForm(KindNumber, text);
  boolean_ = boolean_ && hasAsReadForm(KindBoolean, text);
  date_ = date_ && hasAsReadForm(KindDate, text);
}

void KindGuess::addJson(const nlohmann::json &value) {
  if (value.is_null()) return;
  seen_ = true;
  // A value that is not a number is expected to give no text here, which strikes KindNumber.
  const std::optional<std::string> number = jsonNumberText(value);
  number_ = number_ && number && hasAsReadForm(KindNumber, *number);
  boolean_ = boolean_ && value.is_boolean();
  date_ = date_ && value.is_string() && !value.get_ref<const std::string &>().empty() &&
          hasAsReadForm(KindDate, value.get_ref<const std::string &>());
}

ValueKind KindGuess::kind() const {
  // Without this, a column of nothing but empties would still have number_ true and pass for
  // numbers.
  if (!seen_) return KindString;
  if (number_) return KindNumber;
  if (boolean_) return KindBoolean;
  if (date_) return KindDate;
  return KindString;
}

}  // namespace sepfmt::host
