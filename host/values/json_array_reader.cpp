#include "host/values/json_array_reader.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace sepfmt::host {

namespace {

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isJsonSpace(text[at])) ++at;
  return at;
}

// After the closing quote of the string whose opening quote is at `at`: the
// first quote after it that an odd number of backslashes does not escape.
std::size_t skipString(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    const auto *quote =
        static_cast<const char *>(std::memchr(text.data() + at, '"', text.size() - at));
    if (quote == nullptr) return text.size();
    at = static_cast<std::size_t>(quote - text.data());
    std::size_t backslashes = 0;
    while (text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at + 1;
  }
  return text.size();
}

// After the value that begins at `at`: a string, an array or object with
// all it holds, or a number or literal up to the next delimiter.
std::size_t skipValue(std::string_view text, std::size_t at) {
  std::size_t depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = skipString(text, at);
      if (depth == 0) return at;
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) return at;  // the end of the enclosing array
      if (--depth == 0) return at + 1;
    } else if (depth == 0 && (c == ',' || isJsonSpace(c))) {
      return at;
    }
    ++at;
  }
  return at;
}

}  // namespace

std::size_t findTopLevelMember(std::string_view text, std::string_view key) {
  static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  std::size_t at = skipSpace(text, text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0);
  if (at >= text.size() || text[at] != '{') return NoMember;
  for (++at;;) {
    at = skipSpace(text, at);
    if (at >= text.size() || text[at] != '"') return NoMember;
    const std::size_t nameEnd = skipString(text, at);
    const std::string_view quoted = text.substr(at, nameEnd - at);
    // A name with escapes is compared by what they stand for.
    const bool matches = quoted.find('\\') == std::string_view::npos
                             ? quoted.substr(1, quoted.size() - 2) == key
                             : nlohmann::json::parse(quoted).get_ref<const std::string &>() == key;
    at = skipSpace(text, nameEnd);
    if (at >= text.size() || text[at] != ':') return NoMember;
    at = skipSpace(text, at + 1);
    if (matches) return at;
    at = skipSpace(text, skipValue(text, at));
    if (at >= text.size() || text[at] != ',') return NoMember;
    ++at;
  }
}

JsonArrayReader::JsonArrayReader(std::shared_ptr<const std::string> text, std::size_t at)
    : text_(std::move(text)), at_(at + 1) {}

bool JsonArrayReader::next(std::string_view &value) {
  const std::string_view text = *text_;
  at_ = skipSpace(text, at_);
  if (at_ < text.size() && text[at_] == ',') at_ = skipSpace(text, at_ + 1);
  if (done_ || at_ >= text.size() || text[at_] == ']') {
    done_ = true;
    return false;
  }
  const std::size_t end = skipValue(text, at_);
  value = text.substr(at_, end - at_);
  at_ = end;
  return true;
}

double JsonArrayReader::progress() const {
  if (done_ || text_->empty()) return 1.0;
  return static_cast<double>(at_) / static_cast<double>(text_->size());
}

}  // namespace sepfmt::host
