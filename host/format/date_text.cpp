#include "host/format/date_text.h"

#include <charconv>
#include <cstring>

namespace sepfmt::host {

namespace {

constexpr const char *monthNames[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};

// The number with at least `width` characters, zeros in front (as printf's
// "%0*d" writes it).
bool isSmallNumber(int value, int width) {
  return value >= 0 && value < 10000 && width <= 4;
}

// The parts of a date or a time, four digits at most, by hand at `to`;
// returns the end.
char *putSmallNumber(char *to, int value, int width) {
  const char digits[4] = {
      static_cast<char>('0' + value / 1000), static_cast<char>('0' + value / 100 % 10),
      static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  const int length = value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  const int shown = length > width ? length : width;
  std::memcpy(to, digits + 4 - shown, static_cast<std::size_t>(shown));
  return to + shown;
}

void appendNumber(std::string &out, int value, int width) {
  if (isSmallNumber(value, width)) {
    char digits[4];
    out.append(digits, putSmallNumber(digits, value, width));
    return;
  }
  char digits[16];
  const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value;
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const auto length = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
  if (value < 0) out.push_back('-');
  if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(digits, end);
}

}  // namespace

std::string renderDatePattern(const DateTime &moment, const std::string &pattern) {
  std::string out;
  appendDatePattern(out, moment, pattern);
  return out;
}

void appendDatePattern(std::string &out, const DateTime &moment, const std::string &pattern) {
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char letter = pattern[i];
    if (letter == '\'') {
      std::size_t end = i + 1;
      for (; end < pattern.size(); ++end) {
        if (pattern[end] != '\'') {
          out.push_back(pattern[end]);
        } else if (end + 1 < pattern.size() && pattern[end + 1] == '\'') {
          out.push_back('\'');
          ++end;
        } else {
          break;
        }
      }
      if (end == i + 1 && end < pattern.size()) out.push_back('\'');  // '' outside a quote
      i = end + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == letter) ++run;
    const int hour12 = moment.time.hour % 12 == 0 ? 12 : moment.time.hour % 12;
    const int two = run >= 2 ? 2 : 1;
    switch (letter) {
      case 'd':
        appendNumber(out, moment.date.day, two);
        break;
      case 'M':
        if (run >= 4)
          out += monthNames[moment.date.month - 1];
        else if (run == 3)
          out.append(monthNames[moment.date.month - 1], 3);
        else
          appendNumber(out, moment.date.month, two);
        break;
      case 'y':
        if (run >= 3)
          appendNumber(out, moment.date.year, 4);
        else
          appendNumber(out, moment.date.year % 100, 2);
        break;
      case 'H':
        appendNumber(out, moment.time.hour, two);
        break;
      case 'h':
        appendNumber(out, hour12, two);
        break;
      case 'm':
        appendNumber(out, moment.time.minute, two);
        break;
      case 's':
        appendNumber(out, moment.time.second, two);
        break;
      case 't':
        out +=
            run >= 2 ? (moment.time.hour < 12 ? "AM" : "PM") : (moment.time.hour < 12 ? "A" : "P");
        break;
      default:
        out.append(run, letter);
        break;
    }
    i += run;
  }
}

std::string renderDateBySpec(const Date &date, const DateFormatSpec &spec) {
  std::string out;
  appendDateBySpec(out, date, spec);
  return out;
}

void appendDateBySpec(std::string &out, const Date &date, const DateFormatSpec &spec) {
  const char *const first = spec.firstSeparator ? spec.firstSeparator : "";
  const char *const second = spec.secondSeparator ? spec.secondSeparator : "";
  const int dayWidth = spec.dayLeadingZero ? 2 : 1;
  const int monthWidth = spec.monthLeadingZero ? 2 : 1;
  const int year = spec.fourDigitYear ? date.year : date.year % 100;
  const int yearWidth = spec.fourDigitYear ? 4 : 2;
  // The parts in the record's order: day first, month first, or year first.
  const int order = spec.dateOrder == RPX_DATE_DAY_FIRST     ? 0
                    : spec.dateOrder == RPX_DATE_MONTH_FIRST ? 1
                                                             : 2;
  const int values[3][3] = {
      {date.day, date.month, year}, {date.month, date.day, year}, {year, date.month, date.day}};
  const int widths[3][3] = {{dayWidth, monthWidth, yearWidth},
                            {monthWidth, dayWidth, yearWidth},
                            {yearWidth, monthWidth, dayWidth}};
  const std::size_t firstLength = std::strlen(first);
  const std::size_t secondLength = std::strlen(second);
  const int *const value = values[order];
  const int *const width = widths[order];
  char text[32];
  if (firstLength + secondLength <= sizeof text - 12 && isSmallNumber(value[0], width[0]) &&
      isSmallNumber(value[1], width[1]) && isSmallNumber(value[2], width[2])) {
    // The usual date, put together in place and added at once.
    char *to = putSmallNumber(text, value[0], width[0]);
    std::memcpy(to, first, firstLength);
    to = putSmallNumber(to + firstLength, value[1], width[1]);
    std::memcpy(to, second, secondLength);
    to = putSmallNumber(to + secondLength, value[2], width[2]);
    out.append(text, to);
    return;
  }
  appendNumber(out, value[0], width[0]);
  out += first;
  appendNumber(out, value[1], width[1]);
  out += second;
  appendNumber(out, value[2], width[2]);
}

}  // namespace sepfmt::host
