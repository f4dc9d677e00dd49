#include "host/sources/connection_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace sepfmt::host {

namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The pairs of a text split at `separator`, without those whose key is a
// password's. A pair's key ends at its "=", blanks around it aside.
std::string withoutPasswordPairs(const std::string &text, char separator) {
  std::string kept;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    std::string key = lowered(pair.substr(0, equals == std::string::npos ? 0 : equals));
    key.erase(
        std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }),
        key.end());
    if (key != "password" && key != "pwd" && !pair.empty())
      kept += (kept.empty() ? "" : std::string(1, separator)) + pair;
    start = end + 1;
  }
  return kept;
}

}  // namespace

std::string withoutPassword(const std::string &connection) {
  const std::size_t scheme = connection.find("://");
  if (scheme == std::string::npos)
    return withoutPasswordPairs(connection, connection.find(';') != std::string::npos ? ';' : ' ');
  // A URI: the user's password before "@", and a password parameter.
  std::string uri = connection;
  const std::size_t authority = scheme + 3;
  const std::size_t hostEnd = uri.find_first_of("/?", authority);
  const std::size_t at = uri.rfind('@', hostEnd == std::string::npos ? uri.size() : hostEnd);
  if (at != std::string::npos && at > authority) {
    const std::size_t colon = uri.find(':', authority);
    if (colon != std::string::npos && colon < at) uri.erase(colon, at - colon);
  }
  const std::size_t query = uri.find('?');
  if (query == std::string::npos) return uri;
  const std::string parameters = withoutPasswordPairs(uri.substr(query + 1), '&');
  return uri.substr(0, query) + (parameters.empty() ? "" : "?" + parameters);
}

}  // namespace sepfmt::host
