// DateFormatSpec and its separator text from the short date pattern.
#include <cstring>

#include "locale/format_specs.h"
#include "locale/intl_keys.h"

namespace sepfmt::locale {
namespace {

constexpr char DayLetter = 'd';
constexpr char MonthLetter = 'M';
constexpr char YearLetter = 'y';
constexpr char SeparatorWithoutMonth = '-';

// 1 when the first `letter` of the pattern is followed by `more` more of it.
std::uint16_t firstRunHasMore(const char *pattern, char letter, int more) {
  const char *first = std::strchr(pattern, letter);
  if (first == nullptr) return 0;
  for (int i = 1; i <= more; ++i) {
    if (first[i] != letter) return 0;
  }
  return 1;
}

std::uint16_t dateOrderOf(const char *pattern) {
  if (pattern[0] == DayLetter) return RPX_DATE_DAY_FIRST;
  if (pattern[0] == MonthLetter) return RPX_DATE_MONTH_FIRST;
  return RPX_DATE_YEAR_FIRST;
}

// The character after the last month letter.
char separatorOf(const char *pattern) {
  const char *lastMonth = std::strrchr(pattern, MonthLetter);
  if (lastMonth == nullptr || lastMonth[1] == '\0') return SeparatorWithoutMonth;
  return lastMonth[1];
}

}  // namespace

void readDateSettings() {
  char pattern[SettingBufferSize];
  readProfileString(ShortDateKey, ShortDateDefault, pattern, sizeof pattern);
  LocaleState::Job &job = localeState.job;
  job.dateFormatSpec.dateOrder = dateOrderOf(pattern);
  job.dateFormatSpec.dayLeadingZero = firstRunHasMore(pattern, DayLetter, 1);
  job.dateFormatSpec.monthLeadingZero = firstRunHasMore(pattern, MonthLetter, 1);
  job.dateFormatSpec.fourDigitYear = firstRunHasMore(pattern, YearLetter, 3);
  job.dateSeparatorText[0] = separatorOf(pattern);
  job.dateSeparatorText[1] = '\0';
}

}  // namespace sepfmt::locale
