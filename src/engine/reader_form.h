// Values in the form that standard CSV readers take back exactly, for an
// instance with standard quoting or the formula guard: enclosed in the quote
// text with every quote text inside doubled, and a leading apostrophe in
// front of a value a spreadsheet would run as a formula.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/export_format.h"
#include "engine/value_kinds.h"

namespace sepfmt::engine {

// Kinds the formula guard looks at: the texts, kind 8 and kinds from 12 up.
inline bool isGuardedKind(std::uint16_t kind) {
  return !isNumericKind(kind) && !isDateKind(kind);
}

// Whether a value of `kind` takes the reader form under the instance's
// extensions; without any, no value does.
inline bool takesReaderForm(const ExportFormat &format, std::uint16_t kind) {
  if (format.readerForms == 0) return false;
  return (format.readerForms & RPX_OPTION_STANDARD_QUOTING) != 0 || isGuardedKind(kind);
}

// The pending separator and `text`, a value of `kind`, in its reader form.
std::uint16_t putReaderForm(ExportFormat &format, std::uint16_t kind, const char *text,
                            std::size_t length);

// A value as one text: its main text when it comes alone, else its parts
// joined, on the stack when they are short and in a block of the module
// heap otherwise (StatusNoMemory when there is none).
class JoinedValue {
 public:
  JoinedValue(ExportFormat &format, const FormattedText *value);
  ~JoinedValue();
  JoinedValue(const JoinedValue &) = delete;
  JoinedValue &operator=(const JoinedValue &) = delete;

  std::uint16_t status = StatusOk;
  const char *text = nullptr;
  std::size_t length = 0;

 private:
  static constexpr std::size_t StackRoom = 128;
  char onStack_[StackRoom];
  char *onHeap_ = nullptr;
};

}  // namespace sepfmt::engine
