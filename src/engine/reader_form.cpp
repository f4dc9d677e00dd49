#include "engine/reader_form.h"

#include <cstring>

#include "platform/heap.h"
#include "platform/strings.h"

namespace sepfmt::engine {
namespace {

constexpr char FormulaGuard[] = "'";

// A spreadsheet runs a cell that begins with one of these as a formula.
bool beginsFormula(const char *text, std::size_t length) {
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

bool beginsWith(const char *text, std::size_t length, const char *piece, std::size_t pieceLength) {
  return pieceLength != 0 && pieceLength <= length && text[0] == piece[0] &&
         std::memcmp(text, piece, pieceLength) == 0;
}

// Bytes to the next character: two for a double-byte character of the code
// page, so that a trail byte is never taken for a separator or a quote.
std::size_t characterWidth(const ExportFormat &format, const char *at, std::size_t left) {
  return format.textByCharacter && left > 1 &&
                 platform::IsDBCSLeadByte(static_cast<std::uint8_t>(*at))
             ? 2
             : 1;
}

// A value that holds a CR, a LF, the separator text or the quote text
// cannot stand bare between two separators.
bool needsEnclosing(const ExportFormat &format, const char *text, std::size_t length) {
  for (std::size_t at = 0; at < length; at += characterWidth(format, text + at, length - at)) {
    const char byte = text[at];
    if (byte == '\r' || byte == '\n' ||
        beginsWith(text + at, length - at, format.separator, format.separatorLength) ||
        beginsWith(text + at, length - at, format.quote, format.quoteLength)) {
      return true;
    }
  }
  return false;
}

// The text with every quote text in it doubled: each run up to and with a
// quote text, then that quote text once more.
std::uint16_t putDoubled(ExportFormat &format, const char *text, std::size_t length) {
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < length;) {
    if (!beginsWith(text + at, length - at, format.quote, format.quoteLength)) {
      at += characterWidth(format, text + at, length - at);
      continue;
    }
    at += format.quoteLength;
    std::uint16_t status = format.output.put(text + runStart, at - runStart);
    if (status == StatusOk) status = format.output.put(format.quote, format.quoteLength);
    if (status != StatusOk) return status;
    runStart = at;
  }
  return format.output.put(text + runStart, length - runStart);
}

}  // namespace

std::uint16_t putReaderForm(ExportFormat &format, std::uint16_t kind, const char *text,
                            std::size_t length) {
  const bool standard = (format.readerForms & RPX_OPTION_STANDARD_QUOTING) != 0;
  const bool guarded = (format.readerForms & RPX_OPTION_FORMULA_GUARD) != 0 &&
                       isGuardedKind(kind) && beginsFormula(text, length);
  const bool enclosed =
      isTextKind(kind) || guarded || (standard && needsEnclosing(format, text, length));
  JobOutput &output = format.output;
  std::uint16_t status = output.put(format.pendingSeparator, format.pendingSeparatorLength);
  if (status != StatusOk) return status;
  if (!enclosed) return output.put(text, length);

  status = output.put(format.quote, format.quoteLength);
  if (status == StatusOk && guarded) status = output.put(FormulaGuard, sizeof FormulaGuard - 1);
  if (status != StatusOk) return status;
  status = standard ? putDoubled(format, text, length) : output.put(text, length);
  if (status != StatusOk) return status;
  return output.put(format.quote, format.quoteLength);
}

JoinedValue::JoinedValue(ExportFormat &format, const FormattedText *value) {
  const bool lone = value == nullptr || (value->part1 == nullptr && value->part2 == nullptr &&
                                         value->part4 == nullptr && value->part5 == nullptr);
  if (lone) {
    text = value != nullptr && value->text != nullptr ? value->text : "";
    length = std::strlen(text);
    return;
  }
  std::size_t used = 0;
  for (const char *part : {value->part1, value->part2, value->text, value->part4, value->part5}) {
    if (part == nullptr) continue;
    const std::size_t partLength = std::strlen(part);
    if (partLength > StackRoom - used) {
      status = format.joinFormattedText(value, false, &onHeap_, &length);
      text = onHeap_;
      return;
    }
    std::memcpy(onStack_ + used, part, partLength);
    used += partLength;
  }
  text = onStack_;
  length = used;
}

JoinedValue::~JoinedValue() {
  platform::heapFree(onHeap_);
}

}  // namespace sepfmt::engine
