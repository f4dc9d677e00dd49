// An ODBC connection text ("Driver=MariaDB Unicode;Socket=/run/db.sock;
// Database=shop;User=ann"), taken apart and checked before any of it
// reaches the driver manager: a report names a registered driver or a data
// source, never a library, a file the driver manager reads a connection
// from or writes one to, or a statement a driver runs as it connects.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sepfmt::host {

// Where the password of a connection may come from instead of its text.
inline constexpr const char *OdbcPasswordVariable = "SEPFMT_ODBC_PASSWORD";

class OdbcConnectionText {
 public:
  // Takes `text` apart; `where` starts every message. A password from
  // `environmentPassword` (null for none) is added as PWD when the text
  // gives none. Throws HostError: ErrorKind::DatabaseOpen for a text that
  // is malformed, ErrorKind::Usage for a keyword that a report may not give
  // (a file DSN, a saved file, a library or a statement to run). No
  // message shows the text or a password.
  OdbcConnectionText(std::string_view text, const char *environmentPassword, std::string where);

  // The value of `keyword` (any case), or null.
  const std::string *find(std::string_view keyword) const;
  // Sets `keyword` to `value`, replacing a value it has.
  void set(std::string_view keyword, std::string value);

  // Refuses (ErrorKind::Usage) a Driver that is not one of `registered`,
  // the names of the drivers unixODBC knows: any other text would be
  // loaded as a library's path.
  void requireRegisteredDriver(const std::vector<std::string> &registered) const;

  // The text for the driver manager: every value bare, or in braces where
  // it holds a ";", a brace or blanks at its ends, so that every parser
  // reads the same keywords.
  std::string text() const;

  // `message` with every password of the connection replaced by "***".
  std::string redacted(std::string message) const;

 private:
  void parse(std::string_view text);
  void add(std::string keyword, std::string value);
  [[noreturn]] void malformed(const std::string &why) const;

  std::string where_;
  std::vector<std::pair<std::string, std::string>> pairs_;  // keyword, value; in order
  std::vector<std::string> secrets_;
};

// Whether two keywords or driver names are the same: without regard to case.
bool sameOdbcName(std::string_view a, std::string_view b);

}  // namespace sepfmt::host
