// Dates and times written by a report pattern or by the plug-in's
// DateFormatSpec.
#pragma once

#include <string>

#include "host/values/calendar.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

// Pattern letters: d dd (day), M MM MMM MMMM (month: number, two digits,
// short name, name), yy yyyy (year), H HH h hh (hour of 24 or 12), m mm,
// s ss, tt (AM/PM). Text in single quotes is written as it stands ('' is
// one quote); every other character as well.
std::string renderDatePattern(const DateTime &moment, const std::string &pattern);
void appendDatePattern(std::string &out, const DateTime &moment, const std::string &pattern);

// Day, month and year in the record's order (1 day first, 2 month first, any
// other year first), with its leading zeros, two- or four-digit year, and
// its first and second separator texts (a null one is empty).
std::string renderDateBySpec(const Date &date, const DateFormatSpec &spec);
void appendDateBySpec(std::string &out, const Date &date, const DateFormatSpec &spec);

}  // namespace sepfmt::host
