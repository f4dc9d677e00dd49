// Secrets kept out of a message: each one a connection holds, wherever it
// stands in the message, replaced by "***".
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace sepfmt::host {

inline constexpr std::string_view HiddenSecret = "***";

// Adds `secret` to `secrets`, longer ones first so that one inside another
// goes whole.
inline void addSecret(std::vector<std::string> &secrets, std::string secret) {
  if (!secret.empty()) secrets.push_back(std::move(secret));
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
}

inline std::string hideSecrets(std::string message, const std::vector<std::string> &secrets) {
  for (const std::string &secret : secrets) {
    for (std::size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at + HiddenSecret.size()))
      message.replace(at, secret.size(), HiddenSecret);
  }
  return message;
}

}  // namespace sepfmt::host
