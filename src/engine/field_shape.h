// How one value is written, decided once from the job's settings, its kind
// and its text: bare, or enclosed in the quote text; with the formula guard
// in front; with every quote inside doubled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/job_settings.h"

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

FieldShape shapeOf(const JobSettings &settings, std::uint16_t kind, ValuePath path,
                   const char *text, std::size_t length);

// Bytes to the next character: two for a double-byte character of the code
// page when the settings step by character.
std::size_t characterWidth(const JobSettings &settings, const char *at, std::size_t left);

}  // namespace sepfmt::engine
