/*
 * Parses dates and times by fixed positions: the length and the separators are checked first, then
 * the digits between them, then the ranges. Text of another shape, with blanks around it or a zone
 * after it, gives nullopt. A date with time is cut at its separator and handed to the other two
 * parsers.
 */
#include "host/values/calendar.h"

#include <chrono>

namespace sepfmt::host {

namespace {

// Reads exactly `count` digits at `pos`.
bool readNumber(std::string_view text, std::size_t pos, std::size_t count, int &value) {
  if (pos + count > text.size()) return false;
  // `value` is overwritten even when a later character fails, so callers drop the whole result on
  // false.
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<Date> parseDate(std::string_view text) {
  Date date;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (!readNumber(text, 0, 4, date.year) || !readNumber(text, 5, 2, date.month) ||
      !readNumber(text, 8, 2, date.day))
    return std::nullopt;
  const std::chrono::year_month_day calendarDate{
      std::chrono::year(date.year), std::chrono::month(static_cast<unsigned>(date.month)),
      std::chrono::day(static_cast<unsigned>(date.day))};
  // ok() refuses a day its month lacks, such as 2023-02-29, but accepts year 0, hence the separate
  // test.
  if (date.year < 1 || !calendarDate.ok()) return std::nullopt;
  return date;
}

std::optional<TimeOfDay> parseTime(std::string_view text) {
  TimeOfDay time;
  // The length test comes first, as it makes text[2] a valid index.
  if ((text.size() != 5 && text.size() != 8) || text[2] != ':') return std::nullopt;
  if (!readNumber(text, 0, 2, time.hour) || !readNumber(text, 3, 2, time.minute))
    return std::nullopt;
  if (text.size() == 8 && (text[5] != ':' || !readNumber(text, 6, 2, time.second)))
    return std::nullopt;
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
  return time;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
  // 16 is ten characters of date, the separator and the shortest time, 13:45.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ')) return std::nullopt;
  const std::optional<Date> date = parseDate(text.substr(0, 10));
  const std::optional<TimeOfDay> time = parseTime(text.substr(11));
  if (!date || !time) return std::nullopt;
  return DateTime{*date, *time};
}

}  // namespace sepfmt::host
