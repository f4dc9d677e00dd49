// Dates and times of report values, read from their ISO 8601 text.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace sepfmt::host {

struct Date {
  int year = 1;
  int month = 1;
  int day = 1;
  auto operator<=>(const Date &) const = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  auto operator<=>(const TimeOfDay &) const = default;
};

struct DateTime {
  Date date;
  TimeOfDay time;
  auto operator<=>(const DateTime &) const = default;
};

// "2024-03-05": a real calendar date, years 1 to 9999.
std::optional<Date> parseDate(std::string_view text);
// "13:45" or "13:45:30".
std::optional<TimeOfDay> parseTime(std::string_view text);
// "2024-03-05T13:45:30" (a space may stand for the "T").
std::optional<DateTime> parseDateTime(std::string_view text);

}  // namespace sepfmt::host
