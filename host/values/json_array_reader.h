// The values of a JSON array read one at a time from the document's text,
// so that a long array is never held as a tree. The text has been read
// through once by the JSON parser (json_reader.h), which refused it unless
// it was well-formed; here only its structure is followed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace sepfmt::host {

inline constexpr std::size_t NoMember = std::string_view::npos;

// Where the value of the member `key` of the document's top-level object
// begins in `text`; NoMember when there is none.
std::size_t findTopLevelMember(std::string_view text, std::string_view key);

class JsonArrayReader {
 public:
  // The array whose opening bracket is at `at` in `text`.
  JsonArrayReader(std::shared_ptr<const std::string> text, std::size_t at);

  // The next value's text, valid while the reader lives; false after the
  // last.
  bool next(std::string_view &value);
  // How far the text has been read, 0 to 1.
  double progress() const;

 private:
  std::shared_ptr<const std::string> text_;
  std::size_t at_;  // after the opening bracket or the value read last
  bool done_ = false;
};

}  // namespace sepfmt::host
