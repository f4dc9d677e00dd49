// The passwords of a PostgreSQL connection, kept out of every message: the
// one a connection text holds (as written and as libpq reads it) and the
// one in PGPASSWORD. libpq quotes parts of a malformed connection text in
// its messages, and a server's words could echo one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sepfmt::host {

class ConnectionSecrets {
 public:
  explicit ConnectionSecrets(std::string_view connection);

  // `message` with every password in it replaced by "***".
  std::string redacted(std::string message) const;
  // libpq's message about the malformed connection text, unless the text
  // may hold a password that its words could show.
  std::string malformedMessage(std::string libpqMessage) const;

 private:
  void add(std::string secret);

  std::vector<std::string> secrets_;
  bool mayHoldPassword_ = false;
};

}  // namespace sepfmt::host
