/*
 * Looks up one key in the [Intl] section of a profile, reading the file afresh on each call. Lines
 * are taken in order and the first match wins; names are compared without regard to ASCII case. An
 * unreadable file and an absent key both give nullopt, while a key with nothing after its = gives
 * an empty string.
 */
#include "host/export/profile_value.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

namespace sepfmt::host {

namespace {

constexpr std::string_view Blanks = " \t\r\f\v";
constexpr std::size_t ReadLimit = 64 * 1024;  // the most of a profile the plug-in reads
constexpr std::string_view IntlSection = "intl";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string> intlValue(const std::string &path, const std::string &key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte beyond the limit shows whether the file is longer than it.
  std::vector<char> buffer(ReadLimit + 1);
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  std::string_view content(buffer.data(), static_cast<std::size_t>(in.gcount()));
  // A line that the limit cuts is left out whole.
  if (content.size() > ReadLimit) {
    const bool cutInLine = content[ReadLimit] != '\n';
    content = content.substr(0, ReadLimit);
    // With no newline in the limit, rfind gives npos, and adding 1 wraps to 0, so nothing is left
    // to read.
    if (cutInLine) content = content.substr(0, content.rfind('\n') + 1);
  }
  bool inIntl = false;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    // A null byte ends the line early; the rest of it is dropped.
    line = trimmed(line.substr(0, line.find('\0')));
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos)
        inIntl = sameName(trimmed(line.substr(1, close - 1)), IntlSection);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inIntl || equals == std::string_view::npos ||
        !sameName(trimmed(line.substr(0, equals)), key))
      continue;
    std::string_view value = trimmed(line.substr(equals + 1));
    // One pair of quotes is removed after trimming, so blanks inside them survive. The size test
    // keeps a lone quote as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace sepfmt::host
