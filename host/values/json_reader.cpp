#include "host/values/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <vector>

#include "host/core/host_error.h"
#include "host/core/input_file.h"
#include "host/core/limits.h"
#include "host/values/decimal.h"
#include "host/values/json_array_reader.h"

namespace sepfmt::host {

namespace {

using nlohmann::json;

constexpr const char *NotEnoughMemory =
    "not enough memory to read it (give large data in a CSV or JSON Lines file)";

// Builds the document from the parser's events as the library's own
// builder does, with numbers kept as written and every text checked. A
// fault is thrown with the path of the value it lies in. The values of the
// top-level member `streamedKey`, when it is an array, are checked alike
// but not kept: the array stands empty in the document.
class ExactDocumentBuilder {
 public:
  ExactDocumentBuilder(const std::string &where, std::string_view streamedKey)
      : where_(where), streamedKey_(streamedKey) {}
  ExactDocumentBuilder(const ExactDocumentBuilder &) = delete;
  ExactDocumentBuilder &operator=(const ExactDocumentBuilder &) = delete;

  json &document() { return root_; }
  bool streamed() const { return streamed_; }

  bool null() { return add(json(nullptr)); }
  bool boolean(bool value) { return add(json(value)); }
  bool number_integer(json::number_integer_t value) { return add(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
  bool number_float(json::number_float_t, const json::string_t &text) {
    if (!kept()) return add(json());  // not kept: no copy of its text
    return add(json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), JsonNumberText));
  }
  bool string(json::string_t &text) {
    checkText(text);
    return add(json(std::move(text)));
  }
  bool binary(json::binary_t &bytes) { return add(json(std::move(bytes))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t &name) {
    checkText(name);
    Frame &frame = frames_.back();
    // A repeated key is refused rather than let the last one win: its
    // place is the object's.
    frame.key.clear();
    if (frame.container != nullptr && frame.container->contains(name))
      refuse("the object has two keys named \"" + name + "\"");
    streamNext_ = frames_.size() == 1 && !streamedKey_.empty() && name == streamedKey_;
    frame.key = std::move(name);
    if (frame.container != nullptr) member_ = &(*frame.container)[frame.key];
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
    json *container = nullptr;  // null within the streamed array
    bool array = false;
    std::size_t count = 0;  // arrays: values begun so far
    std::size_t index = 0;  // arrays: the value being read
    std::string key;        // objects: the member being read
  };

  [[noreturn]] void refuse(const std::string &message) const {
    // The path of the value, its first levels only when it is deep.
    constexpr std::size_t ShownLevels = 8;
    std::string path;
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

  // False within the streamed array, whose values are not kept.
  bool kept() const { return frames_.empty() || frames_.back().container != nullptr; }

  void beginValue() {
    if (!frames_.empty() && frames_.back().array) frames_.back().index = frames_.back().count++;
  }

  // The value in its place: the document, the open array's end, or the
  // member named last; nowhere within the streamed array.
  json *put(json &&value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json *const parent = frames_.back().container;
    if (parent == nullptr) return nullptr;
    if (parent->is_array()) {
      json::array_t &items = parent->get_ref<json::array_t &>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *member_ = std::move(value);
    return member_;
  }

  bool add(json &&value) {
    streamNext_ = false;
    beginValue();
    put(std::move(value));
    return true;
  }

  bool open(json &&container) {
    const bool array = container.is_array();
    const bool streams = streamNext_ && array;
    streamNext_ = false;
    beginValue();
    if (frames_.size() >= MaxJsonDepth)
      refuse("arrays and objects nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    json *const opened = put(std::move(container));
    streamed_ = streamed_ || streams;
    frames_.push_back(Frame{streams ? nullptr : opened, array, 0, 0, {}});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  const std::string &where_;
  const std::string_view streamedKey_;
  json root_;
  std::vector<Frame> frames_;  // the open arrays and objects, outermost first
  json *member_ = nullptr;
  bool streamNext_ = false;  // the next value is the top-level member streamedKey_
  bool streamed_ = false;
};

// The whole file, refused beyond a size.
std::string readBoundedFile(const std::string &path, const std::string &what,
                            std::size_t maxBytes) {
  InputFile file(path, what);
  constexpr std::size_t BlockBytes = 64 * 1024;
  // Room for the whole file and the last read's block, so that a regular
  // file is never copied to a larger buffer.
  std::string text;
  if (file.size() > 0)
    text.reserve(std::min(static_cast<std::size_t>(file.size()), maxBytes) + BlockBytes);
  for (;;) {
    const std::size_t before = text.size();
    text.resize(before + BlockBytes);
    const std::size_t got = file.read(text.data() + before, BlockBytes);
    text.resize(before + got);
    if (text.size() > maxBytes)
      fail(ErrorKind::Report, path + ": larger than " + std::to_string(maxBytes >> 20) +
                                  " MiB, the most a report file may hold (give larger data "
                                  "in a CSV or JSON Lines file)");
    if (got == 0) return text;
  }
}

// The parser takes a NUL for the end of its input and would ignore what
// follows: refused wherever it stands, with its line and column when the
// text has lines of its own, else its column.
void refuseNul(std::string_view text, const std::string &where, bool hasLines) {
  const auto *nul = static_cast<const char *>(std::memchr(text.data(), '\0', text.size()));
  if (nul == nullptr) return;
  const std::string_view before = text.substr(0, static_cast<std::size_t>(nul - text.data()));
  const std::size_t lineStart = before.rfind('\n') + 1;  // 0 when there is none
  std::string place = "column " + std::to_string(before.size() - lineStart + 1);
  if (hasLines)
    place =
        "line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", " + place;
  fail(ErrorKind::Report, where + ": " + place + ": a NUL byte, which JSON text cannot hold");
}

// The document of `text`; memory running out is a message too.
json parseWith(std::string_view text, ExactDocumentBuilder &builder, const std::string &where) {
  try {
    json::sax_parse(text, &builder);
  } catch (const std::bad_alloc &) {
    releaseJson(builder.document());
    fail(ErrorKind::Report, where + ": " + NotEnoughMemory);
  }
  return std::move(builder.document());
}

StreamedJsonDocument parseStreaming(std::shared_ptr<const std::string> text,
                                    const std::string &where, std::string_view streamedKey) {
  refuseNul(*text, where, true);
  ExactDocumentBuilder builder(where, streamedKey);
  StreamedJsonDocument document{parseWith(*text, builder, where), nullptr, NoMember};
  if (builder.streamed()) {
    document.streamedAt = findTopLevelMember(*text, streamedKey);
    if (document.streamedAt == NoMember)
      fail(ErrorKind::Report, where + ": the \"" + std::string(streamedKey) +
                                  "\" array cannot be found in the text the parser read");
    document.text = std::move(text);
  }
  return document;
}

}  // namespace

StreamedJsonDocument readStreamedJsonFile(const std::string &path, const std::string &what,
                                          std::size_t maxBytes, std::string_view streamedKey) {
  std::shared_ptr<const std::string> text;
  try {
    text = std::make_shared<const std::string>(readBoundedFile(path, what, maxBytes));
  } catch (const std::bad_alloc &) {
    fail(ErrorKind::Report, path + ": " + NotEnoughMemory);
  }
  return parseStreaming(std::move(text), path, streamedKey);
}

StreamedJsonDocument parseStreamedJson(std::string text, const std::string &where,
                                       std::string_view streamedKey) {
  return parseStreaming(std::make_shared<const std::string>(std::move(text)), where, streamedKey);
}

json readJsonFile(const std::string &path, const std::string &what, std::size_t maxBytes) {
  return std::move(readStreamedJsonFile(path, what, maxBytes, {}).tree);
}

json parseJsonText(std::string_view text, const std::string &where) {
  refuseNul(text, where, false);
  ExactDocumentBuilder builder(where, {});
  return parseWith(text, builder, where);
}

bool isJsonNumber(const json &value) {
  return value.is_number() || (value.is_binary() && value.get_binary().has_subtype() &&
                               value.get_binary().subtype() == JsonNumberText);
}

std::optional<std::string> jsonNumberText(const json &value) {
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value.get<double>()).ptr;
    return std::string(text, end);
  }
  if (!isJsonNumber(value)) return std::nullopt;
  const json::binary_t &bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

std::string jsonForMessage(const json &value) {
  if (const std::optional<std::string> number = jsonNumberText(value)) return *number;
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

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
