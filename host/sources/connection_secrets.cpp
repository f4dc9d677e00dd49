#include "host/sources/connection_secrets.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "host/sources/hidden_secrets.h"

namespace sepfmt::host {

namespace {

bool isUri(std::string_view text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

ConnectionSecrets::ConnectionSecrets(std::string_view connection) {
  if (const char *fromEnvironment = std::getenv("PGPASSWORD")) add(fromEnvironment);
  mayHoldPassword_ = lowerCase(connection).find("password") != std::string::npos;

  // The password of a URI's user part ("postgresql://user:secret@host"), as
  // written: percent-encoded, it differs from the value libpq reads.
  if (isUri(connection)) {
    const std::size_t start = connection.find("://") + 3;
    const std::size_t end = connection.find_first_of("@/", start);
    if (end != std::string_view::npos && connection[end] == '@') {
      const std::string_view user = connection.substr(start, end - start);
      const std::size_t colon = user.find(':');
      if (colon != std::string_view::npos) {
        mayHoldPassword_ = true;
        add(std::string(user.substr(colon + 1)));
      }
    }
  }

  // The value libpq reads, from a keyword text or a URI.
  const std::string text(connection);
  char *error = nullptr;
  PQconninfoOption *options = PQconninfoParse(text.c_str(), &error);
  if (error != nullptr) PQfreemem(error);
  if (options == nullptr) return;
  for (const PQconninfoOption *option = options; option->keyword != nullptr; ++option) {
    if (std::string_view(option->keyword) == "password" && option->val != nullptr) add(option->val);
  }
  PQconninfoFree(options);
}

void ConnectionSecrets::add(std::string secret) {
  addSecret(secrets_, std::move(secret));
}

std::string ConnectionSecrets::redacted(std::string message) const {
  return hideSecrets(std::move(message), secrets_);
}

std::string ConnectionSecrets::malformedMessage(std::string libpqMessage) const {
  if (mayHoldPassword_)
    return "the connection text is malformed (libpq's words are left out: they "
           "could show its password)";
  return "the connection text is malformed: " + redacted(std::move(libpqMessage));
}

}  // namespace sepfmt::host
