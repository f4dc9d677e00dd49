#include "host/format/date_text.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/core/short_copy.h"

namespace sepfmt::host {

namespace {

constexpr const char *monthNames[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};

// The most characters putNumber writes: a sign and ten digits (a width is
// four at most).
constexpr std::size_t MaxNumberLength = 11;
// Room for a date of three numbers and two short separators.
constexpr std::size_t ShortDateBytes = 64;

// The number with at least `width` characters, zeros in front (as printf's
// "%0*d" writes it), at `to`; returns the end.
char *putNumber(char *to, int value, int width) {
  if (value >= 0 && value < 10000) {
    // A day, a month or a year of four digits at most: digit by digit from
    // the last, the zeros in front coming with them.
    const int length = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
    char *const end = to + (length < width ? width : length);
    for (char *at = end; at != to; value /= 10) *--at = static_cast<char>('0' + value % 10);
    return end;
  }
  char digits[MaxNumberLength];
  const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value;
  char *const end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const auto length = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
  if (value < 0) *to++ = '-';
  if (length < width) to = std::fill_n(to, width - length, '0');
  return putBytes(to, digits, static_cast<std::size_t>(end - digits));
}

void appendNumber(std::string &out, int value, int width) {
  char text[MaxNumberLength];
  out.append(text, putNumber(text, value, width));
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
  const std::string_view first = spec.firstSeparator ? spec.firstSeparator : "";
  const std::string_view second = spec.secondSeparator ? spec.secondSeparator : "";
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
  const int *const value = values[order];
  const int *const width = widths[order];
  // Written in one piece: into a buffer on the stack when the separators
  // are short, as they are, else in place with room for the longest numbers
  // first, cut to what was written at the end.
  const std::size_t most = 3 * MaxNumberLength + first.size() + second.size();
  auto put = [&](char *to) {
    to = putNumber(to, value[0], width[0]);
    to = putBytes(to, first);
    to = putNumber(to, value[1], width[1]);
    to = putBytes(to, second);
    return putNumber(to, value[2], width[2]);
  };
  char buffer[ShortDateBytes];
  if (most <= sizeof buffer) {
    out.append(buffer, put(buffer));
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + most);
  out.resize(static_cast<std::size_t>(put(out.data() + start) - out.data()));
}
}  // namespace sepfmt::host
