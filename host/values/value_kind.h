// The value kinds of report fields, as the plug-in numbers them, and the
// names a report file uses for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sepfmt::host {

using ValueKind = std::uint16_t;

inline constexpr ValueKind KindInt8 = 0;
inline constexpr ValueKind KindUInt8 = 1;
inline constexpr ValueKind KindInt16 = 2;
inline constexpr ValueKind KindUInt16 = 3;
inline constexpr ValueKind KindInt32 = 4;
inline constexpr ValueKind KindUInt32 = 5;
inline constexpr ValueKind KindNumber = 6;
inline constexpr ValueKind KindCurrency = 7;
inline constexpr ValueKind KindBoolean = 8;
inline constexpr ValueKind KindDate = 9;
inline constexpr ValueKind KindString = 10;
inline constexpr ValueKind KindMemo = 11;
inline constexpr ValueKind KindTime = 12;
inline constexpr ValueKind KindDateTime = 13;

// What a value of a kind holds. A kind code no name stands for holds text.
enum class ValueCategory { Number, Boolean, Date, Text, Time, DateTime };

constexpr ValueCategory categoryOf(ValueKind kind) {
  if (kind <= KindCurrency) return ValueCategory::Number;
  switch (kind) {
    case KindBoolean:
      return ValueCategory::Boolean;
    case KindDate:
      return ValueCategory::Date;
    case KindTime:
      return ValueCategory::Time;
    case KindDateTime:
      return ValueCategory::DateTime;
    default:
      return ValueCategory::Text;
  }
}
// The kinds the plug-in writes between quotes; a NULL of them is answered
// with a null text, which standard quoting writes bare.
constexpr bool isTextKind(ValueKind kind) {
  return kind == KindString || kind == KindMemo;
}
constexpr bool isWholeNumberKind(ValueKind kind) {
  return kind <= KindUInt32;
}
// The range of the whole-number kinds 0 to 5.
void wholeNumberRange(ValueKind kind, std::int64_t &lowest, std::int64_t &highest);

// "currency" -> 7; nullopt for an unknown name.
std::optional<ValueKind> kindFromName(std::string_view name);
// 7 -> "currency"; the number itself for a code without a name.
std::string kindName(ValueKind kind);
// The names, in kind order, for messages and help.
std::string kindNameList();

}  // namespace sepfmt::host
