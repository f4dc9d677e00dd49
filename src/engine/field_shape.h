// How one value is written, decided once from the job's settings, its kind
// and its text: bare, or enclosed in the quote text; with the formula guard
// in front; with every quote inside doubled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/job_settings.h"
#include "engine/value_kinds.h"

namespace sepfmt::engine {

// Written in front of a value that a spreadsheet would run as a formula.
inline constexpr char FormulaGuard = '\'';

struct FieldShape {
  bool enclosed = false;
  bool guarded = false;
  bool doubled = false;
};

// Where the value comes from: a field, whose number kinds follow the comma
// rule, or a grid cell, written as formatted.
enum class ValuePath : std::uint8_t { Field, Cell };

// Kinds the formula guard looks at: the texts, kind 8 and kinds from 12 up.
inline bool isGuardedKind(std::uint16_t kind) {
  return !isNumericKind(kind) && !isDateKind(kind);
}

// A spreadsheet runs a cell that begins with one of these as a formula.
inline bool beginsFormula(const char *text, std::size_t length) {
  if (length == 0) return false;
  switch (text[0]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

// Standard quoting: enclosed for a text kind, a guard or a byte of the
// enclosing table; doubled when it holds the quote.
FieldShape standardShapeOf(const JobSettings &settings, bool textKind, bool guarded,
                           const char *text, std::size_t length);

// Whether the text holds the separator of several bytes.
bool holdsLongSeparator(const JobSettings &settings, const char *text, std::size_t length);

// Whether the text holds the separator (not empty).
inline bool holdsSeparator(const JobSettings &settings, const char *text, std::size_t length) {
  if (settings.separator.size() == 1) {
    return length != 0 && std::memchr(text, settings.separator[0], length) != nullptr;
  }
  return holdsLongSeparator(settings, text, length);
}

inline FieldShape shapeOf(const JobSettings &settings, std::uint16_t kind, ValuePath path,
                          const char *text, std::size_t length) {
  const bool guarded = settings.formulaGuard && isGuardedKind(kind) && beginsFormula(text, length);
  const bool textKind = isTextKind(kind);
  if (settings.standardQuoting) return standardShapeOf(settings, textKind, guarded, text, length);
  // A number that keeps a comma may hold the separator; enclosed, it stays one value.
  FieldShape shape;
  shape.guarded = guarded;
  shape.enclosed =
      textKind || guarded ||
      (path == ValuePath::Field && isNumericKind(kind) && holdsSeparator(settings, text, length));
  return shape;
}

// Bytes to the next character: two for a double-byte character of the code
// page when the settings step by character.
std::size_t characterWidth(const JobSettings &settings, const char *at, std::size_t left);

}  // namespace sepfmt::engine
