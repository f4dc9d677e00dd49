/*
 * Exact decimal arithmetic on a signed 128-bit mantissa and a scale, the count of its decimals:
 * 12.50 is 1250 at scale 2. Parsing keeps the scale as written, sums and comparisons first raise
 * both sides to the larger scale, and text is made from the mantissa's digits with the point put
 * in by the scale. Mantissas are held below a limit, and each step that could pass it tests for
 * that and fails rather than lose digits.
 */
#include "host/values/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

// Fits 128 bits up to n = 38; a count of zero or less gives 1.
constexpr WideInt pow10(int n) {
  WideInt result = 1;
  for (int i = 0; i < n; ++i) result *= 10;
  return result;
}

// 10^37 leaves room for one more digit and a sum of two values.
constexpr WideInt MantissaLimit = pow10(37);

WideInt magnitude(WideInt value) {
  return value < 0 ? -value : value;
}

}  // namespace

Decimal Decimal::fromInteger(std::int64_t value) {
  return Decimal(value, 0);
}

// `out` is written only on success.
bool Decimal::parse(std::string_view text, Decimal &out) {
  // The usual text, [-]digits[.digits] of at most 18 digits, in one pass in
  // 64 bits; anything else by the whole rule below.
  {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::uint64_t mantissa = 0;
    const std::size_t integerStart = i;
    // A long text may wrap this unsigned sum, which does no harm: the count of digits below then
    // rejects it and the slower rule reads the text afresh.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    std::size_t fraction = 0;
    const std::size_t integerDigits = i - integerStart;
    if (i < text.size() && text[i] == '.') {
      const std::size_t fractionStart = ++i;
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
      fraction = i - fractionStart;
    }
    const std::size_t digits = integerDigits + fraction;
    // An exponent or a stray character stops `i` short of the end, and a lone point has no digits;
    // all of these go on to the rule below. "5." and ".5" pass here.
    if (i == text.size() && digits > 0 && digits <= 18) {
      const auto value = static_cast<WideInt>(mantissa);
      out = Decimal(negative ? -value : value, static_cast<int>(fraction));
      return true;
    }
  }
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  // The first 18 digits gather in 64 bits, any further ones in 128.
  std::uint64_t leading = 0;
  int leadingDigits = 0;
  bool wide = false;
  WideInt mantissa = 0;
  int scale = 0;
  bool anyDigit = false;
  bool inFraction = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    if (inFraction) {
      // Fraction digits beyond what we keep must be zeros to stay exact.
      if (scale == MaxScale) {
        if (c != '0') return false;
        continue;
      }
      ++scale;
    }
    if (!wide && leadingDigits < 18) {
      leading = leading * 10 + static_cast<std::uint64_t>(c - '0');
      ++leadingDigits;
      continue;
    }
    if (!wide) {
      mantissa = leading;
      wide = true;
    }
    // The mantissa was below 10^37, so this product stays below 10^38 and fits before the limit is
    // tested.
    mantissa = mantissa * 10 + (c - '0');
    if (mantissa >= MantissaLimit) return false;
  }
  if (!anyDigit) return false;
  if (!wide) mantissa = leading;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
      negativeExponent = text[pos++] == '-';
    int exponent = 0;
    bool exponentDigit = false;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      exponent = exponent * 10 + (text[pos] - '0');
      exponentDigit = true;
      // Tested at each digit, so `exponent` cannot overflow however long the text is. It holds for
      // a zero too: 0e41 is refused.
      if (exponent > 40) return false;
    }
    if (!exponentDigit) return false;
    // A negative exponent only moves the point: 25e-1 is 25 at scale 1. A scale past MaxScale is
    // brought back by dropping trailing zeros, and any other digit there means the value cannot be
    // kept exactly.
    if (negativeExponent) {
      scale += exponent;
      while (scale > MaxScale) {
        if (mantissa % 10 != 0) return false;
        mantissa /= 10;
        --scale;
      }
    } else {
      // Uses up the decimals first, then appends zeros: 1.5e3 goes from 15 at scale 1 to 15 at
      // scale 0, then to 150 and 1500.
      for (int i = 0; i < exponent; ++i) {
        if (scale > 0) {
          --scale;
        } else {
          mantissa *= 10;
          if (mantissa >= MantissaLimit) return false;
        }
      }
    }
  }
  if (pos != text.size()) return false;
  out = Decimal(negative ? -mantissa : mantissa, scale);
  return true;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  Decimal number;
  if (!parse(text, number)) return std::nullopt;
  return number;
}

// Judges the form alone, without computing a value, so it also accepts numbers that parse refuses
// for their size or precision, such as 1e99.
bool Decimal::hasNumberForm(std::string_view text) {
  std::size_t pos = 0;
  // Moves `pos` past a run of digits and returns how many there were.
  auto digits = [&] {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    return pos - start;
  };
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  std::size_t mantissaDigits = digits();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    if (digits() == 0) return false;
  }
  return pos == text.size();
}

bool Decimal::isInteger() const {
  // 15.00 is 1500 at scale 2, and 1500 % 100 is 0, so it counts as an integer.
  return scale_ == 0 || mantissa_ % pow10(scale_) == 0;
}

std::optional<std::int64_t> Decimal::scaledToInteger() const {
  if (!isInteger()) return std::nullopt;
  const WideInt whole = mantissa_ / pow10(scale_);
  // Compared while still 128 bits wide, before the cast could cut it.
  if (whole > INT64_MAX || whole < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

Decimal Decimal::withScale(int scale) const {
  // The scale is never lowered here, as that could drop digits.
  if (scale <= scale_) return *this;
  const WideInt factor = pow10(scale - scale_);
  // Divides the limit instead of multiplying the mantissa, so the product is formed only once it
  // is known to fit. Two more decimals, for example, need a magnitude below 10^35.
  if (magnitude(mantissa_) >= MantissaLimit / factor)
    fail(ErrorKind::Report, "a number is too large to compute with: " + toString());
  return Decimal(mantissa_ * factor, scale);
}

// `keep` must not exceed scale_: the mantissa is only ever divided here, never raised to a larger
// scale.
Decimal Decimal::roundedAt(int keep) const {
  // A negative count of decimals rounds to tens, hundreds...
  // Rounding at a place above every digit the mantissa can hold gives 0.
  if (scale_ - keep > 37) return Decimal();
  const WideInt unit = pow10(scale_ - keep);
  WideInt whole = magnitude(mantissa_) / unit;
  // Halves round away from zero, as the sign is set aside: -2.345 at two decimals is 234 with 5
  // left over, so 235, giving -2.35.
  if (magnitude(mantissa_) % unit * 2 >= unit) ++whole;
  if (keep < 0) {
    const WideInt factor = pow10(-keep);
    // Puts back the zeros the division took, since a scale is not negative: 1250 at keep -2
    // becomes 13, then 1300.
    whole *= factor;
    return Decimal(mantissa_ < 0 ? -whole : whole, 0);
  }
  return Decimal(mantissa_ < 0 ? -whole : whole, keep);
}

// Writes the digits without sign or terminator and returns their count; a zero is one digit. `out`
// needs room for MaxDigits.
int Decimal::mantissaDigits(char *out) const {
  const WideInt value = magnitude(mantissa_);
  if (value <= static_cast<WideInt>(UINT64_MAX)) {
    // Two digits at a time from the end, into a buffer of 64-bit width.
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[20];
    char *first = digits + sizeof digits;
    auto rest = static_cast<std::uint64_t>(value);
    // 12345 is written as 45, then 23, and the 1 left over goes in alone below, so no zero leads.
    for (; rest >= 100; rest /= 100) {
      first -= 2;
      std::memcpy(first, pairs + rest % 100 * 2, 2);
    }
    if (rest >= 10) {
      first -= 2;
      std::memcpy(first, pairs + rest * 2, 2);
    } else {
      *--first = static_cast<char>('0' + rest);
    }
    const auto length = static_cast<int>(digits + sizeof digits - first);
    std::memcpy(out, first, static_cast<std::size_t>(length));
    return length;
  }
  // Wider than 64 bits: digit by digit from the end.
  char reversed[MaxDigits];
  int length = 0;
  // The value is above UINT64_MAX here, so the loop writes at least one digit.
  for (WideInt rest = value; rest != 0; rest /= 10)
    reversed[length++] = static_cast<char>('0' + static_cast<int>(rest % 10));
  std::reverse_copy(reversed, reversed + length, out);
  return length;
}

// The sign is left to the caller, as toString shows.
void Decimal::digits(int places, std::string &integerDigits, std::string &fractionDigits) const {
  const Decimal rounded = roundedTo(-places);
  char digits[MaxDigits];
  const int length = rounded.mantissaDigits(digits);
  const int scale = rounded.scale_;
  // 12345 at scale 2 splits into 123 and 45; 5 at scale 3 has too few digits and becomes 0 and
  // 005.
  if (length > scale) {
    integerDigits.assign(digits, static_cast<std::size_t>(length - scale));
    fractionDigits.assign(digits + (length - scale), static_cast<std::size_t>(scale));
  } else {
    // At least one integer digit: zeros in front of a short fraction.
    integerDigits.assign(1, '0');
    fractionDigits.assign(static_cast<std::size_t>(scale - length), '0');
    fractionDigits.append(digits, static_cast<std::size_t>(length));
  }
  // Places beyond the value's own scale are zeros: padded as text, so a
  // large count of places needs no wider mantissa.
  if (static_cast<int>(fractionDigits.size()) < places)
    fractionDigits.append(places - fractionDigits.size(), '0');
}

// 1.5 + 0.25 is added as 150 + 25 at scale 2, giving 1.75.
Decimal Decimal::operator+(const Decimal &other) const {
  const int scale = std::max(scale_, other.scale_);
  const Decimal a = withScale(scale);
  const Decimal b = other.withScale(scale);
  // Each side is below the limit, so the sum fits 128 bits; a sum past the
  // limit would overflow the next one.
  const Decimal sum(a.mantissa_ + b.mantissa_, scale);
  if (magnitude(sum.mantissa_) >= MantissaLimit)
    fail(ErrorKind::Report,
         "a sum is too large to compute with: " + a.toString() + " + " + b.toString());
  return sum;
}

// Compares by value, so 1.5 and 1.50 are equal. Raising the scale can fail for a very large
// number, and so can a comparison.
std::strong_ordering Decimal::operator<=>(const Decimal &other) const {
  const int scale = std::max(scale_, other.scale_);
  const WideInt a = withScale(scale).mantissa_;
  const WideInt b = other.withScale(scale).mantissa_;
  if (a < b) return std::strong_ordering::less;
  if (a > b) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::string Decimal::toString() const {
  std::string integerDigits;
  std::string fractionDigits;
  // Asked for at its own scale, the value loses nothing to rounding; the zeros that end the
  // fraction are then cut, so 1.50 reads 1.5 and 2.00 reads 2.
  digits(scale_, integerDigits, fractionDigits);
  while (!fractionDigits.empty() && fractionDigits.back() == '0') fractionDigits.pop_back();
  std::string text = isNegative() ? "-" : "";
  text += integerDigits;
  if (!fractionDigits.empty()) text += "." + fractionDigits;
  return text;
}

}  // namespace sepfmt::host
