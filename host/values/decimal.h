// An exact decimal number: a 128-bit mantissa and a count of decimal places.
// Report values are decimals so that sums and rounding come out as a person
// would compute them, without binary fractions.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sepfmt::host {

// 128 bits hold 38 decimal digits: room for 18 decimals and 20 integer digits.
__extension__ typedef __int128 WideInt;

// What a Decimal holds, for messages about a number it cannot hold.
inline constexpr const char *DecimalRange = "at most 37 digits, 18 of them after the point";

class Decimal {
 public:
  static constexpr int MaxScale = 18;

  Decimal() = default;
  static Decimal fromInteger(std::int64_t value);
  // "-1234.50", "1e3", "0.125"; nullopt for anything else or out of range.
  static std::optional<Decimal> parse(std::string_view text);
  // The same into `out`, where the usual path of a data file's numbers
  // writes it in place; false (and `out` unspecified) for a text that is
  // not one.
  static bool parse(std::string_view text, Decimal &out);
  // Whether the text has the form of a number, [-+]digits[.digits][e[-+]digits]
  // (at least one digit before the exponent), whatever its size.
  static bool hasNumberForm(std::string_view text);

  bool isNegative() const { return mantissa_ < 0; }
  bool isInteger() const;
  int scale() const { return scale_; }
  // Whether the value is a whole number from `lowest` to `highest`.
  bool isIntegerWithin(std::int64_t lowest, std::int64_t highest) const {
    if (scale_ == 0) return mantissa_ >= lowest && mantissa_ <= highest;
    const std::optional<std::int64_t> whole = scaledToInteger();
    return whole && *whole >= lowest && *whole <= highest;
  }

  // The decimal digits of the mantissa's magnitude ("0" for zero) into
  // `out`, which has room for MaxDigits; returns their count. The last
  // scale() of them are decimals, with zeros before them when there are
  // fewer.
  static constexpr int MaxDigits = 40;
  int mantissaDigits(char *out) const;
  // The mantissa's magnitude (the value's digits without its point) when
  // it fits 64 bits, as it does for every value of up to 19 digits.
  std::optional<std::uint64_t> smallMagnitude() const {
    const WideInt magnitude = mantissa_ < 0 ? -mantissa_ : mantissa_;
    if (magnitude > static_cast<WideInt>(UINT64_MAX)) return std::nullopt;
    return static_cast<std::uint64_t>(magnitude);
  }

  // Rounded half away from zero to a multiple of 10^power (power -2: cents).
  Decimal roundedTo(int power) const { return -power >= scale_ ? *this : roundedAt(-power); }
  // The digits of the magnitude with exactly `places` decimals (after
  // rounding to them): integer digits (at least "0") and fraction digits.
  void digits(int places, std::string &integerDigits, std::string &fractionDigits) const;

  Decimal operator+(const Decimal &other) const;
  std::strong_ordering operator<=>(const Decimal &other) const;
  bool operator==(const Decimal &other) const { return (*this <=> other) == 0; }

  // Plain text: "-1234.5" (no exponent, no trailing zeros of the fraction).
  std::string toString() const;

 private:
  Decimal(WideInt mantissa, int scale) : mantissa_(mantissa), scale_(scale) {}
  Decimal withScale(int scale) const;
  // A value with decimals as a whole number when it is one and fits.
  std::optional<std::int64_t> scaledToInteger() const;
  // roundedTo() for fewer decimals than the value has: `keep` of them.
  Decimal roundedAt(int keep) const;

  WideInt mantissa_ = 0;
  int scale_ = 0;
};

}  // namespace sepfmt::host
