#include "host/format/date_text.h"

#include <cstdio>

namespace sepfmt::host {

namespace {

constexpr const char *monthNames[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};

std::string number(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

}  // namespace

std::string renderDatePattern(const DateTime &moment, const std::string &pattern) {
  std::string out;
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
        out += number(moment.date.day, two);
        break;
      case 'M':
        if (run >= 4)
          out += monthNames[moment.date.month - 1];
        else if (run == 3)
          out += std::string(monthNames[moment.date.month - 1]).substr(0, 3);
        else
          out += number(moment.date.month, two);
        break;
      case 'y':
        out += run >= 3 ? number(moment.date.year, 4) : number(moment.date.year % 100, 2);
        break;
      case 'H':
        out += number(moment.time.hour, two);
        break;
      case 'h':
        out += number(hour12, two);
        break;
      case 'm':
        out += number(moment.time.minute, two);
        break;
      case 's':
        out += number(moment.time.second, two);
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
  return out;
}

std::string renderDateBySpec(const Date &date, const DateFormatSpec &spec) {
  const std::string day = number(date.day, spec.dayLeadingZero ? 2 : 1);
  const std::string month = number(date.month, spec.monthLeadingZero ? 2 : 1);
  const std::string year = spec.fourDigitYear ? number(date.year, 4) : number(date.year % 100, 2);
  const std::string first = spec.firstSeparator ? spec.firstSeparator : "";
  const std::string second = spec.secondSeparator ? spec.secondSeparator : "";
  switch (spec.dateOrder) {
    case RPX_DATE_DAY_FIRST:
      return day + first + month + second + year;
    case RPX_DATE_MONTH_FIRST:
      return month + first + day + second + year;
    default:
      return year + first + month + second + day;
  }
}

}  // namespace sepfmt::host
