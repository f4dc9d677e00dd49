#include "host/export/intl_section.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstdlib>
#include <utility>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

// Language abbreviations of the profile for the languages of locales.
struct LanguageName {
  const char *locale;  // language, or language_TERRITORY where it differs
  const char *abbreviation;
};

constexpr LanguageName languageNames[] = {
    {"en_GB", "eng"}, {"en", "enu"},    {"de_CH", "des"}, {"de_AT", "dea"}, {"de", "deu"},
    {"fr_CA", "frc"}, {"fr_CH", "frs"}, {"fr_BE", "frb"}, {"fr", "fra"},    {"es_MX", "esm"},
    {"es", "esp"},    {"it", "ita"},    {"nl_BE", "nlb"}, {"nl", "nld"},    {"pt_BR", "ptb"},
    {"pt", "ptg"},    {"sv", "sve"},    {"da", "dan"},    {"fi", "fin"},    {"nb", "nor"},
    {"nn", "non"},    {"no", "nor"},    {"is", "isl"},    {"pl", "plk"},    {"cs", "csy"},
    {"hu", "hun"},    {"ru", "rus"},    {"el", "ell"},    {"tr", "trk"},    {"ja", "jpn"},
};

std::string languageOf(const std::string &locale) {
  for (const LanguageName &entry : languageNames) {
    const std::string prefix = entry.locale;
    if (locale.compare(0, prefix.size(), prefix) == 0 &&
        (locale.size() == prefix.size() || locale[prefix.size()] == '_' ||
         locale[prefix.size()] == '.' || locale[prefix.size()] == '@'))
      return entry.abbreviation;
  }
  return "";
}

// A value with blanks at an end keeps them only between double quotes.
std::string profileValue(const std::string &value) {
  if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '"'))
    return "\"" + value + "\"";
  return value;
}

// The plug-in takes the first byte of a separator: a character of several
// bytes (a narrow no-break space, say) is written as a plain space.
std::string singleByte(const std::string &separator) {
  if (separator.empty() || static_cast<unsigned char>(separator[0]) < 0x80)
    return separator.substr(0, 1);
  return " ";
}

// The variable a category's locale comes from, with its value.
std::string localeVariable(const char *category) {
  for (const char *name : {"LC_ALL", category, "LANG"}) {
    const char *value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(name) + "=" + value;
  }
  return "the default locale";
}

}  // namespace

std::string shortDateFromStrftime(const std::string &format) {
  std::string pattern;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      pattern.push_back(format[i]);
      continue;
    }
    char conversion = format[++i];
    if ((conversion == 'E' || conversion == 'O') && i + 1 < format.size()) conversion = format[++i];
    switch (conversion) {
      case 'd':
        pattern += "dd";
        break;
      case 'e':
        pattern += "d";
        break;
      case 'm':
        pattern += "MM";
        break;
      case 'b':
      case 'h':
        pattern += "MMM";
        break;
      case 'B':
        pattern += "MMMM";
        break;
      case 'y':
        pattern += "yy";
        break;
      case 'Y':
      case 'G':
        pattern += "yyyy";
        break;
      case 'D':
        pattern += "MM/dd/yy";
        break;
      case 'F':
        pattern += "yyyy-MM-dd";
        break;
      case '%':
        pattern += "%";
        break;
      default:
        break;  // weekday names and the like have no place in a short date
    }
  }
  return pattern;
}

int negativeCurrencyPattern(int signPosition, bool symbolPrecedes, bool separatedBySpace) {
  // POSIX: 0 parentheses, 1 sign before number and symbol, 2 after both,
  // 3 right before the symbol, 4 right after it.
  // With a space the patterns offer fewer places; the nearest one serves.
  if (separatedBySpace) {
    if (symbolPrecedes) return signPosition == 0 ? 0 : 9;  // ($1) or -$ 1
    return signPosition == 0                        ? 4
           : signPosition == 2 || signPosition == 3 ? 10
                                                    : 8;  // (1$), 1 $- or -1 $
  }
  if (symbolPrecedes) {
    switch (signPosition) {
      case 0:
        return 0;  // ($1)
      case 2:
        return 3;  // $1-
      case 4:
        return 2;  // $-1
      default:
        return 1;  // -$1
    }
  }
  switch (signPosition) {
    case 0:
      return 4;  // (1$)
    case 2:
      return 7;  // 1$-
    case 3:
      return 6;  // 1-$
    default:
      return 5;  // -1$
  }
}

IntlSettings settingsFromLocale() {
  // A locale the system lacks would leave the C locale's values in place.
  const std::pair<int, const char *> categories[] = {{LC_NUMERIC, "LC_NUMERIC"},
                                                     {LC_MONETARY, "LC_MONETARY"},
                                                     {LC_TIME, "LC_TIME"},
                                                     {LC_MESSAGES, "LC_MESSAGES"}};
  for (const auto &[category, name] : categories) {
    if (setlocale(category, "") == nullptr)
      fail(ErrorKind::Usage, "the locale of " + localeVariable(name) +
                                 ": not installed here (locale -a lists those that are)");
  }
  setlocale(LC_ALL, "");
  IntlSettings settings;
  const char *numeric = setlocale(LC_NUMERIC, nullptr);
  settings.localeName = numeric ? numeric : "C";
  const char *messages = setlocale(LC_MESSAGES, nullptr);
  settings.language = languageOf(messages ? messages : "");
  const lconv *conventions = localeconv();
  settings.decimal = singleByte(conventions->decimal_point ? conventions->decimal_point : ".");
  settings.thousand = singleByte(conventions->thousands_sep ? conventions->thousands_sep : "");
  if (conventions->frac_digits != CHAR_MAX) settings.currencyDigits = conventions->frac_digits;
  const bool known = conventions->n_sign_posn != CHAR_MAX && conventions->n_cs_precedes != CHAR_MAX;
  settings.negativeCurrency =
      known ? negativeCurrencyPattern(conventions->n_sign_posn, conventions->n_cs_precedes == 1,
                                      conventions->n_sep_by_space == 1)
            : 1;
  settings.shortDate = shortDateFromStrftime(nl_langinfo(D_FMT));
  return settings;
}

std::string formatIntlSection(const IntlSettings &s) {
  std::string text = "; Regional settings of the locale " + s.localeName + "\n[Intl]\n";
  if (!s.language.empty()) text += "sLanguage=" + s.language + "\n";
  text += "sDecimal=" + profileValue(s.decimal) + "\n";
  text += "sThousand=" + profileValue(s.thousand) + "\n";
  text += "iCurrDigits=" + std::to_string(s.currencyDigits) + "\n";
  text += "iDigits=" + std::to_string(s.digits) + "\n";
  text += "iLZero=" + std::to_string(s.leadingZero) + "\n";
  text += "iNegCurr=" + std::to_string(s.negativeCurrency) + "\n";
  text += "sShortDate=" + profileValue(s.shortDate) + "\n";
  return text;
}

}  // namespace sepfmt::host
