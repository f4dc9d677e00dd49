// JSON as the host reads it: numbers exactly as written, texts the plug-in
// can write, a bounded depth, and every fault with its place.
//
// A number that is not a whole number of 64 bits (a fraction, an exponent,
// a whole number beyond 64 bits) is kept as the text it was written in, in
// a binary value of subtype JsonNumberText, which JSON text itself can
// never produce; jsonNumberText() gives the text of any number.
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "host/values/json_array_reader.h"

namespace sepfmt::host {

inline constexpr std::uint8_t JsonNumberText = 'N';

// A text that holds a NUL, or is longer than MaxValueBytes, is refused
// with its place, as are a NUL byte anywhere in the JSON text, a key given
// twice in one object and nesting deeper than MaxJsonDepth. `where` begins
// every message ("sales.json", "data.jsonl: line 4"). Throws
// HostError(ErrorKind::Report).
nlohmann::json readJsonFile(const std::string &path, const std::string &what, std::size_t maxBytes);
nlohmann::json parseJsonText(std::string_view text, const std::string &where);

// A document whose top-level member `streamedKey`, when it is an array,
// is checked as the rest but not held as a tree: it stands empty in `tree`,
// and its values are read from the text one at a time (JsonArrayReader),
// so that a long array costs the memory of its text alone.
struct StreamedJsonDocument {
  nlohmann::json tree;
  std::shared_ptr<const std::string> text;  // the whole document when an array was streamed
  std::size_t streamedAt = NoMember;        // the array's opening bracket in `text`
};
StreamedJsonDocument readStreamedJsonFile(const std::string &path, const std::string &what,
                                          std::size_t maxBytes, std::string_view streamedKey);
StreamedJsonDocument parseStreamedJson(std::string text, const std::string &where,
                                       std::string_view streamedKey);

bool isJsonNumber(const nlohmann::json &value);
// The text of a number as written (whole numbers of 64 bits as their
// digits); nullopt for anything else.
std::optional<std::string> jsonNumberText(const nlohmann::json &value);
// The value as JSON text for a message, numbers as written.
std::string jsonForMessage(const nlohmann::json &value);

// Releases a value without asking for memory (the library's own release
// of a large array does), so that it can be given back when memory ran out.
void releaseJson(nlohmann::json &value) noexcept;

}  // namespace sepfmt::host
