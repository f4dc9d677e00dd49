/*
 * Translates between value kind codes and their names through one table indexed by code, and
 * computes whole-number ranges from the code alone.
 */
#include "host/values/value_kind.h"

namespace sepfmt::host {

namespace {

// Position is the kind code, so the order must match the Kind constants in the header.
constexpr const char *kindNames[] = {"int8",   "uint8",  "int16",    "uint16",  "int32",
                                     "uint32", "number", "currency", "boolean", "date",
                                     "string", "memo",   "time",     "datetime"};
constexpr ValueKind namedKindCount = sizeof(kindNames) / sizeof(kindNames[0]);

}  // namespace

void wholeNumberRange(ValueKind kind, std::int64_t &lowest, std::int64_t &highest) {
  // Codes pair up by width, signed first: kind 3 gives 8 << 1 = 16 bits, odd so unsigned, hence 0
  // to 65535.
  const int bits = 8 << (kind / 2);
  if (kind % 2 == 0) {
    lowest = -(std::int64_t{1} << (bits - 1));
    highest = (std::int64_t{1} << (bits - 1)) - 1;
  } else {
    lowest = 0;
    highest = (std::int64_t{1} << bits) - 1;
  }
}

std::optional<ValueKind> kindFromName(std::string_view name) {
  for (ValueKind kind = 0; kind < namedKindCount; ++kind) {
    if (name == kindNames[kind]) return kind;
  }
  return std::nullopt;
}

std::string kindName(ValueKind kind) {
  // Code 14 gives "14", which kindFromName does not accept back.
  return kind < namedKindCount ? kindNames[kind] : std::to_string(kind);
}

std::string kindNameList() {
  std::string list;
  for (const char *name : kindNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace sepfmt::host
