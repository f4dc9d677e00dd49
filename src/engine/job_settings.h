// What a job writes by: the instance's separator, quote and option bits as
// the job's start finds them, what they decide for every field (the bytes
// that make a value enclosed), the line end and the comma rule of numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/byte_search.h"
#include "engine/comma_rule.h"

namespace sepfmt::engine {

struct JobSettings {
  std::string_view separator;
  std::string_view quote;
  std::string_view lineEnd;
  bool standardQuoting = false;
  bool formulaGuard = false;
  // Whether a double-byte character of the code page is stepped over whole,
  // so that a trail byte is never taken for a separator or a quote.
  bool textByCharacter = false;
  CommaRule commaRule = CommaRule::DropThousands;
  // The separator and the quote are one byte each.
  bool byteFraming = false;
  // The separator is the comma alone.
  bool separatorIsComma = false;
  // Standard quoting: the bytes whose presence in a value encloses it (a CR,
  // a LF, the quote and every byte of the separator), found by one look-up
  // per byte; the quote's byte is marked QuoteByte, as it is also doubled.
  static constexpr std::uint8_t Encloses = 1;
  static constexpr std::uint8_t QuoteByte = 2;
  std::array<std::uint8_t, 256> byteRoles{};
  // With byteFraming: the bytes that enclose a value, to be found 16 at a
  // time: the quote first, then the separator, CR and LF.
  FourBytes enclosingBytes;

  // Whether a value may take another form than the plain one.
  bool readerForm() const { return standardQuoting || formulaGuard; }
};

struct JobSettingsSource {
  const char *separator;
  const char *quote;
  std::uint16_t extensions;
  bool textByCharacter;
  bool decimalComma;  // the regional decimal mark is a comma
};

JobSettings makeJobSettings(const JobSettingsSource &source);

}  // namespace sepfmt::engine
