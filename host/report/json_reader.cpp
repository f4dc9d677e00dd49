/*
 * Parses JSON from a file or a text into a document that keeps fractional and very large numbers
 * as they were written. The parser sends its events to ExactDocumentBuilder, which puts each value
 * in place and tracks the open arrays and objects, so that a refusal can name where the value
 * lies. BoundedFileBuffer feeds a file in blocks and stops one that is too large. A number kept as
 * text is a tagged binary value, which isJsonNumber and jsonNumberText recognise.
 */
#include "host/report/json_reader.h"

#include <charconv>
#include <cstring>
#include <istream>
#include <new>
#include <streambuf>
#include <vector>

#include "host/core/host_error.h"
#include "host/report/decimal.h"
#include "host/report/input_file.h"
#include "host/report/limits.h"

namespace sepfmt::host {

namespace {

using nlohmann::json;

// Builds the document from the parser's events as the library's own
// builder does, with numbers kept as written and every text checked. A
// fault is thrown with the path of the value it lies in.
class ExactDocumentBuilder {
 public:
  explicit ExactDocumentBuilder(const std::string &where) : where_(where) {}
  ExactDocumentBuilder(const ExactDocumentBuilder &) = delete;
  ExactDocumentBuilder &operator=(const ExactDocumentBuilder &) = delete;

  json &document() { return root_; }

  bool null() { return add(json(nullptr)); }
  bool boolean(bool value) { return add(json(value)); }
  bool number_integer(json::number_integer_t value) { return add(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
  // The double is dropped and the text kept: 0.10 stays 0.10. Integers too large for 64 bits also
  // arrive here, so 18446744073709551616 keeps all its digits.
  bool number_float(json::number_float_t, const json::string_t &text) {
    return add(json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), JsonNumberText));
  }
  bool string(json::string_t &text) {
    beginValue();
    // Checked after beginValue, so a refusal names this value's index, and before the text is
    // moved away.
    checkText(text);
    put(json(std::move(text)));
    return true;
  }
  bool binary(json::binary_t &bytes) { return add(json(std::move(bytes))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t &name) {
    checkText(name);
    frames_.back().key = name;
    // The slot is made at once, as null, for the value that follows. A repeated name finds the
    // same slot, so the last value wins.
    member_ = &(*containers_.back())[name];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string &lastToken, const json::exception &error) {
    if (error.id == 406)  // a number beyond the range of a double
      refuse("the number " + lastToken + " cannot be held exactly (" + DecimalRange + ")");
    fail(ErrorKind::Report, where_ + ": not valid JSON: " + error.what());
  }

 private:
  struct Frame {
    bool array = false;
    std::size_t count = 0;  // arrays: values begun so far
    std::size_t index = 0;  // arrays: the value being read
    std::string key;        // objects: the member being read
  };

  [[noreturn]] void refuse(const std::string &message) const {
    // The path of the value, its first levels only when it is deep.
    constexpr std::size_t ShownLevels = 8;
    std::string path;
    // In {"rows":[1,[true,"x"]]} a fault in "x" is reported at rows[1][1].
    for (const Frame &frame : frames_) {
      if (&frame - frames_.data() == ShownLevels) {
        path += "...";
        break;
      }
      if (frame.array) {
        path += "[" + std::to_string(frame.index) + "]";
      } else if (!frame.key.empty()) {
        path += (path.empty() ? "" : ".") + frame.key;
      }
    }
    fail(ErrorKind::Report, where_ + (path.empty() ? "" : ": at " + path) + ": " + message);
  }

  void checkText(const std::string &text) const {
    if (std::memchr(text.data(), '\0', text.size()) != nullptr)
      refuse("a text holds a NUL character (\\u0000), where the plug-in would end it");
    if (text.size() > MaxValueBytes)
      refuse("a text of " + std::to_string(text.size()) + " bytes, more than the " +
             std::to_string(MaxValueBytes) + " the plug-in writes of one value");
  }

  void beginValue() {
    // The index takes the count from before this value: the third value of an array gets 2 and
    // leaves the count at 3.
    if (!frames_.empty() && frames_.back().array) frames_.back().index = frames_.back().count++;
  }

  // The value in its place: the document, the open array's end, or the
  // member named last.
  json *put(json &&value) {
    if (containers_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json &parent = *containers_.back();
    if (parent.is_array()) {
      json::array_t &items = parent.get_ref<json::array_t &>();
      // push_back may move the items of this array, but none of them is open now, so no pointer in
      // containers_ is left dangling.
      items.push_back(std::move(value));
      return &items.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  bool add(json &&value) {
    beginValue();
    put(std::move(value));
    return true;
  }

  bool open(json &&container) {
    beginValue();
    // Tested before the container is stored: with MaxJsonDepth open, one more is refused, even an
    // empty one. This also bounds the recursion of releaseJson for documents built here.
    if (containers_.size() >= MaxJsonDepth)
      refuse("arrays and objects nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    json *opened = put(std::move(container));
    containers_.push_back(opened);
    frames_.push_back(Frame{opened->is_array(), 0, 0, {}});
    return true;
  }

  bool close() {
    containers_.pop_back();
    frames_.pop_back();
    return true;
  }

  const std::string &where_;
  json root_;
  std::vector<json *> containers_;  // the open arrays and objects, outermost first
  std::vector<Frame> frames_;       // their places, for messages
  json *member_ = nullptr;
};

// A file's bytes for the parser, read in blocks and refused beyond a size.
class BoundedFileBuffer : public std::streambuf {
 public:
  BoundedFileBuffer(InputFile &file, std::size_t maxBytes) : file_(file), maxBytes_(maxBytes) {}

 protected:
  int_type underflow() override {
    const std::size_t got = file_.read(block_, sizeof block_);
    total_ += got;
    // A file of exactly maxBytes_ passes; a larger one is refused at the block that crosses the
    // limit, before the parser sees that block.
    if (total_ > maxBytes_)
      fail(ErrorKind::Report, file_.path() + ": larger than " + std::to_string(maxBytes_ >> 20) +
                                  " MiB, the most a report file may hold (give larger data "
                                  "in a CSV or JSON Lines file)");
    if (got == 0) return traits_type::eof();
    setg(block_, block_, block_ + got);
    // to_int_type keeps a byte 0xFF apart from the end of the file.
    return traits_type::to_int_type(block_[0]);
  }

 private:
  InputFile &file_;
  std::size_t maxBytes_;
  std::size_t total_ = 0;
  char block_[64 * 1024];
};

template <typename Input>
json parseWith(Input &&input, const std::string &where) {
  ExactDocumentBuilder builder(where);
  try {
    // The result needs no test: the builder's handlers return true or throw.
    json::sax_parse(std::forward<Input>(input), &builder);
  } catch (const std::bad_alloc &) {
    // Frees the partial document first, to give back memory before the message is built.
    releaseJson(builder.document());
    fail(ErrorKind::Report, where +
                                ": not enough memory to read it (give large data in a CSV or "
                                "JSON Lines file)");
  }
  return std::move(builder.document());
}

}  // namespace

json readJsonFile(const std::string &path, const std::string &what, std::size_t maxBytes) {
  // The stream refers to the buffer and the buffer to the file, so this order of declaration
  // matters.
  InputFile file(path, what);
  BoundedFileBuffer buffer(file, maxBytes);
  std::istream in(&buffer);
  return parseWith(in, path);
}

json parseJsonText(std::string_view text, const std::string &where) {
  return parseWith(text, where);
}

bool isJsonNumber(const json &value) {
  return value.is_number() || (value.is_binary() && value.get_binary().has_subtype() &&
                               value.get_binary().subtype() == JsonNumberText);
}

std::optional<std::string> jsonNumberText(const json &value) {
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    char text[64];
    // Gives the shortest text that reads back as the same double, which fits well within 64
    // characters.
    const auto end = std::to_chars(text, text + sizeof text, value.get<double>()).ptr;
    return std::string(text, end);
  }
  if (!isJsonNumber(value)) return std::nullopt;
  const json::binary_t &bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

std::string jsonForMessage(const json &value) {
  // Numbers go first: one kept as text would otherwise be dumped as a binary value.
  if (const std::optional<std::string> number = jsonNumberText(value)) return *number;
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  // Broken UTF-8 is replaced, as dump would throw on it by default.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Takes the value apart from its last child on, deepest first, so that what the library destroys
// is by then null and holds nothing. parseWith calls it when memory has run out.
void releaseJson(json &value) noexcept {
  if (value.is_array()) {
    json::array_t &items = value.get_ref<json::array_t &>();
    while (!items.empty()) {
      releaseJson(items.back());
      items.pop_back();
    }
  } else if (value.is_object()) {
    json::object_t &members = value.get_ref<json::object_t &>();
    while (!members.empty()) {
      const auto last = std::prev(members.end());
      releaseJson(last->second);
      members.erase(last);
    }
  }
  value = nullptr;
}

}  // namespace sepfmt::host
