/*
 * Turns a connection text into an ordered list of keyword and value pairs, checks them, and writes
 * them out again in one uniform spelling. All the checks of the constructor work on the parsed
 * pairs, not on the raw text, so what was checked is what text() later builds from. Passwords are
 * noted as pairs are added, which lets redacted() hide them in messages. Checking the driver's
 * name is a separate step, requireRegisteredDriver(), which the constructor does not take.
 */
#include "host/sources/odbc_connection_text.h"

#include <algorithm>
#include <cctype>

#include "host/core/host_error.h"
#include "host/sources/hidden_secrets.h"

namespace sepfmt::host {

namespace {

// Keywords a report may not give, with what the driver manager or a Debian
// driver does with them.
struct RefusedKeyword {
  const char *keyword;
  const char *does;
};
// Compared with whole keywords in any case, through find(); the second text completes the message
// "it ...".
constexpr RefusedKeyword RefusedKeywords[] = {
    {"FILEDSN", "reads the connection from a file, which may name any library as its driver"},
    {"SAVEFILE", "writes the connection to a file"},
    {"PLUGIN_DIR", "loads MariaDB's login plug-ins, libraries, from that folder"},
    {"INITSTMT", "runs a statement as MariaDB's driver connects, before the session is read-only"},
    {"LOADEXT", "loads SQLite extensions, libraries"},
    {"TRACEFILE", "writes a trace file"},
    {"TRANSLATIONDLL", "loads a translation library"},
    {"CONNSETTINGS",
     "runs statements as PostgreSQL's driver connects, before the session is read-only"},
    {"DEBUG", "writes PostgreSQL's driver's log files"},
    {"COMMLOG", "writes PostgreSQL's driver's log files"},
    {"LOGDIR", "writes PostgreSQL's driver's log files there"},
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A keyword whose value is a password: PWD, PASSWORD, and the drivers' own
// (MariaDB's TLSKEYPWD) .
bool holdsPassword(std::string_view keyword) {
  std::string upper(keyword);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find("PWD") != std::string::npos || upper.find("PASSWORD") != std::string::npos;
}

// An empty value becomes {}, and blanks at the ends need braces because a bare value is trimmed
// when parsed. Blanks inside are fine bare, as in MariaDB Unicode.
bool needsBraces(std::string_view value) {
  return value.empty() || value.find_first_of(";{}") != std::string_view::npos ||
         isBlank(value.front()) || isBlank(value.back());
}

}  // namespace

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// lambda takes unsigned char since std::tolower is undefined for negative values.
bool sameOdbcName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

OdbcConnectionText::OdbcConnectionText(std::string_view text, const char *environmentPassword,
                                       std::string where)
    : where_(std::move(where)) {
  // Noted even when the text has a password of its own and this one goes unused.
  if (environmentPassword != nullptr) addSecret(secrets_, environmentPassword);
  parse(text);
  // Because keywords are already trimmed and matched in any case, " filedsn = x" is refused just
  // as FILEDSN=x is.
  for (const RefusedKeyword &refused : RefusedKeywords) {
    if (find(refused.keyword) != nullptr)
      fail(ErrorKind::Usage, where_ + ": the connection text may not give " + refused.keyword +
                                 ": it " + refused.does);
  }
  // A password in the text wins over the environment's, even an empty one: "PWD=;" counts as
  // given.
  const bool hasPassword = std::any_of(pairs_.begin(), pairs_.end(), [](const auto &pair) {
    return sameOdbcName(pair.first, "PWD") || sameOdbcName(pair.first, "PASSWORD");
  });
  if (environmentPassword != nullptr && !hasPassword) {
    // text() would put such a password in braces, where the first "}" ends the value.
    if (std::string_view(environmentPassword).find('}') != std::string_view::npos)
      fail(ErrorKind::DatabaseOpen, where_ + ": " + OdbcPasswordVariable +
                                        " holds a \"}\", which no connection text can hold");
    add("PWD", environmentPassword);
  }
}

void OdbcConnectionText::parse(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Skips blanks and empty parts, so "A=1;;B=2;" gives two pairs.
    if (isBlank(text[at]) || text[at] == ';') {
      ++at;
      continue;
    }
    // Stops at whichever comes first, so "Driver;UID=ann" fails at the ";" instead of giving the
    // keyword "Driver;UID".
    const std::size_t equals = text.find_first_of("=;", at);
    if (equals == std::string_view::npos || text[equals] != '=')
      malformed("a part of it has no \"=\"");
    const std::string_view keyword = trimmed(text.substr(at, equals - at));
    if (keyword.empty() || keyword.find_first_of("{}") != std::string_view::npos)
      malformed("a keyword is empty or holds a brace");
    at = equals + 1;
    while (at < text.size() && isBlank(text[at])) ++at;
    std::string_view value;
    if (at < text.size() && text[at] == '{') {
      // A value in braces runs to the next "}"; a "}" inside one cannot be
      // given, since the driver manager and the drivers read "}}" apart.
      const std::size_t close = text.find('}', at + 1);
      if (close == std::string_view::npos) malformed("a \"{\" has no \"}\"");
      // Taken exactly as written, blanks included, unlike a bare value: "{ a }" gives " a ".
      value = text.substr(at + 1, close - at - 1);
      at = close + 1;
      while (at < text.size() && isBlank(text[at])) ++at;
      // This is what catches a doubled brace: in "{a}}b}" the value ends at the first "}", and the
      // second one stands where a ";" must be.
      if (at < text.size() && text[at] != ';')
        malformed(
            "a value in braces is followed by more than \";\" (a \"}\" inside braces "
            "cannot be given)");
    } else {
      // The last value may lack its ";", so the end is held to the text's size. Only the first "="
      // splits a part: "Opt=a=b" gives the value "a=b".
      const std::size_t end = std::min(text.find(';', at), text.size());
      value = trimmed(text.substr(at, end - at));
      if (value.find_first_of("{}") != std::string_view::npos)
        malformed("a value holds a brace without being in braces");
      // Leaves `at` on the ";", which the top of the loop skips.
      at = end;
    }
    if (find(keyword) != nullptr)
      fail(ErrorKind::Usage, where_ + ": the connection text gives " + std::string(keyword) +
                                 " twice, and drivers differ on which one counts");
    add(std::string(keyword), std::string(value));
  }
}

void OdbcConnectionText::add(std::string keyword, std::string value) {
  // Has to run before the value is moved into the list on the next line.
  if (holdsPassword(keyword)) addSecret(secrets_, value);
  pairs_.emplace_back(std::move(keyword), std::move(value));
}

// The pointer is into pairs_, so it holds only until a pair is added, and set() may change the
// text behind it.
const std::string *OdbcConnectionText::find(std::string_view keyword) const {
  for (const auto &[name, value] : pairs_) {
    if (sameOdbcName(name, keyword)) return &value;
  }
  return nullptr;
}

// A replaced value keeps its place and the keyword's first spelling; a new keyword goes to the
// end.
void OdbcConnectionText::set(std::string_view keyword, std::string value) {
  for (auto &[name, old] : pairs_) {
    if (sameOdbcName(name, keyword)) {
      old = std::move(value);
      return;
    }
  }
  add(std::string(keyword), std::move(value));
}

void OdbcConnectionText::requireRegisteredDriver(const std::vector<std::string> &registered) const {
  const std::string *driver = find("DRIVER");
  // A text without a Driver passes, since it may name a data source instead.
  if (driver == nullptr) return;
  // A name with a "/" is refused before the list is looked at, even if a registered name were
  // spelled the same.
  const bool known =
      driver->find('/') == std::string::npos &&
      std::any_of(registered.begin(), registered.end(),
                  [&](const std::string &name) { return sameOdbcName(name, *driver); });
  if (known) return;
  std::string names;
  for (const std::string &name : registered) names += (names.empty() ? "\"" : ", \"") + name + "\"";
  fail(ErrorKind::Usage,
       where_ + ": Driver \"" + redacted(*driver) +
           "\" is not the name of a driver registered with unixODBC (odbcinst.ini); a report "
           "names a registered driver, never a library\n  the registered drivers: " +
           (names.empty() ? "none" : names));
}

// The pairs Driver, MariaDB Unicode and Opt, a;b give "Driver=MariaDB Unicode;Opt={a;b};".
std::string OdbcConnectionText::text() const {
  std::string text;
  for (const auto &[keyword, value] : pairs_) {
    text += keyword;
    text += needsBraces(value) ? "={" + value + "};" : "=" + value + ";";
  }
  return text;
}

std::string OdbcConnectionText::redacted(std::string message) const {
  return hideSecrets(std::move(message), secrets_);
}

// Callers pass fixed phrases and no piece of the input, since a misread part could hold a
// password.
void OdbcConnectionText::malformed(const std::string &why) const {
  fail(ErrorKind::DatabaseOpen, where_ + ": the connection text is malformed: " + why);
}

}  // namespace sepfmt::host
