// One field or grid cell as text: its source by value kind, its value as one
// text (the parts joined, the commas the job's rule drops left out), then the
// pending separator and the value in its shape, by the one field writer.
// Piece by piece, a value that is not a text is joined into a block of the
// module heap after the separator has been written; a host that asked for
// joined writes, or a value that may take a reader form, has it joined on
// the stack when it is short.
#include <cstring>

#include "engine/export_format.h"
#include "engine/field_writer.h"
#include "engine/host_calls.h"
#include "engine/line_texts.h"
#include "engine/value_kinds.h"
#include "locale/format_specs.h"
#include "platform/heap.h"

namespace sepfmt::engine {
namespace {

bool hasRequiredMembers(const FieldItem *field) {
  return field != nullptr && field->auxData != nullptr && field->valueInfo != nullptr &&
         field->formatSpec != nullptr;
}

// The main text of a value; a host that answered 0 without one gave an empty value.
const char *mainTextOf(const FormattedText *value) {
  return value != nullptr && value->text != nullptr ? value->text : EmptyText;
}

// A text value answered without a text: under standard quoting a NULL.
bool hasNoText(const FormattedText *value) {
  return value == nullptr || value->text == nullptr;
}

// Most hosts answer a value with its main text alone.
bool isLoneText(const FormattedText *value) {
  return value == nullptr || (value->part1 == nullptr && value->part2 == nullptr &&
                              value->part4 == nullptr && value->part5 == nullptr);
}

// The parts of a value in their joined order, each measured once; a lone
// main text is its one part.
struct ValueParts {
  static constexpr std::size_t Most = 5;
  // The most bytes of a value joined on the stack.
  static constexpr std::size_t StackRoom = 128;

  explicit ValueParts(const FormattedText *value) {
    if (isLoneText(value)) {
      add(mainTextOf(value));
      return;
    }
    for (const char *part : {value->part1, value->part2, value->text, value->part4, value->part5}) {
      if (part != nullptr) add(part);
    }
  }
  void add(const char *part) {
    texts[count] = part;
    lengths[count] = std::strlen(part);
    total += lengths[count];
    ++count;
  }
  // Copies the parts to `to`, the rule applied; the length of the copy.
  std::size_t copyTo(char *to, CommaRule rule) const {
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      copyBytes(to + used, texts[i], lengths[i]);
      used += lengths[i];
    }
    return copyByCommaRule(to, to, used, rule);
  }

  // The first `count` of each are set.
  const char *texts[Most];
  std::size_t lengths[Most];
  std::size_t count = 0;
  std::size_t total = 0;
};

// A value as one text: its main text when it comes alone and the rule drops
// no comma of it, else its parts joined and the rule applied, on the stack
// when they are short and in a block of the module heap otherwise
// (StatusNoMemory when there is none).
class JoinedValue {
 public:
  JoinedValue(ExportFormat &format, const FormattedText *value, CommaRule rule) {
    const ValueParts parts(value);
    if (parts.count == 1 && !dropsAComma(parts.texts[0], parts.lengths[0], rule)) {
      text = parts.texts[0];
      length = parts.lengths[0];
      return;
    }
    if (parts.total > ValueParts::StackRoom) {
      status = format.joinFormattedText(value, rule, &onHeap_, &length);
      text = onHeap_;
      return;
    }
    text = onStack_;
    length = parts.copyTo(onStack_, rule);
  }
  ~JoinedValue() { platform::heapFree(onHeap_); }
  JoinedValue(const JoinedValue &) = delete;
  JoinedValue &operator=(const JoinedValue &) = delete;

  std::uint16_t status = StatusOk;
  const char *text = EmptyText;
  std::size_t length = 0;

 private:
  char onStack_[ValueParts::StackRoom];
  char *onHeap_ = nullptr;
};

// A block of joinFormattedText, released with its holder.
struct HeapText {
  HeapText() = default;
  HeapText(const HeapText &) = delete;
  HeapText &operator=(const HeapText &) = delete;
  ~HeapText() { platform::heapFree(text); }
  char *text = nullptr;
  std::size_t length = 0;
};

}  // namespace

void removeCommas(char *text, CommaRule rule) {
  if (text == nullptr) return;
  text[copyByCommaRule(text, text, std::strlen(text), rule)] = '\0';
}

inline FieldShape ExportFormat::atLineStart(FieldShape shape, std::size_t length) {
  // Under standard quoting an empty value written bare at the start of a
  // line leaves it empty; any value after it gives the line its separator.
  // A line that stays empty gets the value enclosed at its end (putLineEnd).
  if (settings_.standardQuoting && lineStart_.empty()) {
    lineEmptySoFar_ =
        pendingSeparator_.data() == lineStart_.data() && length == 0 && !shape.enclosed;
  }
  return shape;
}

inline FieldShape ExportFormat::shapeHere(std::uint16_t kind, ValuePath path, const char *text,
                                          std::size_t length) {
  return atLineStart(shapeOf(settings_, kind, path, text, length), length);
}

std::uint16_t ExportFormat::putNull() {
  return putField(output_, settings_, pendingSeparator_, atLineStart(FieldShape{}, 0), EmptyText,
                  0);
}

inline bool ExportFormat::putInRoom(std::uint16_t kind, const FormattedText *value, CommaRule rule,
                                    std::uint16_t &status) {
  if (!output_.joined() || !isLoneText(value)) return false;
  const char *const text = mainTextOf(value);
  const std::size_t whole = std::strlen(text);
  const std::size_t pending = pendingSeparator_.size();
  if (whole > ValueParts::StackRoom || pending + whole > output_.room()) return false;
  // The value is copied where it goes when written bare, the rule applied
  // in the buffer; a value that takes another shape is written from a copy.
  char *const at = output_.end() + pending;
  copyBytes(at, text, whole);
  const std::size_t length = copyByCommaRule(at, at, whole, rule);
  const FieldShape shape = shapeHere(kind, ValuePath::Field, at, length);
  if (shape.enclosed) {
    char copy[ValueParts::StackRoom];
    copyBytes(copy, at, length);
    status = putField(output_, settings_, pendingSeparator_, shape, copy, length);
    return true;
  }
  copyBytes(output_.end(), pendingSeparator_.data(), pending);
  output_.advance(pending + length);
  status = StatusOk;
  return true;
}

std::uint16_t ExportFormat::putShaped(std::uint16_t kind, ValuePath path, const char *text,
                                      std::size_t length) {
  return putField(output_, settings_, pendingSeparator_, shapeHere(kind, path, text, length), text,
                  length);
}

std::uint16_t ExportFormat::writeField(const FieldItem *field) {
  if (!hasRequiredMembers(field)) return StatusNullPointer;
  if (field->skip != 0) return StatusOk;

  // Numbers and dates come as the report shows them, or formatted by the
  // plug-in's own records from the regional settings.
  const std::uint16_t kind = field->valueInfo->kind;
  const void *ownSpec = nullptr;
  if (isNumericKind(kind) && sameNumberFormats == 0) {
    locale::setDigitsForKind(kind);
    ownSpec = &locale::localeState.job.numberFormatSpec;
  } else if (isDateKind(kind) && sameDateFormats == 0) {
    ownSpec = &locale::localeState.job.dateFormatSpec;
  }
  const FormattedText *value = nullptr;
  std::uint16_t status = StatusOk;
  if (ownSpec == nullptr) {
    status = hostcall::getReportText(job, field, &value);
  } else {
    std::uintptr_t reference = 0;
    status = hostcall::getFieldValue(job, field, &reference);
    if (status == StatusOk) status = hostcall::formatValue(job, field, ownSpec, reference, &value);
  }
  if (status != StatusOk) return status;

  const CommaRule rule = isNumericKind(kind) ? settings_.commaRule : CommaRule::KeepAll;
  if (isTextKind(kind) && settings_.standardQuoting && hasNoText(value)) {
    status = putNull();
  } else if (isTextKind(kind)) {
    const char *text = mainTextOf(value);
    status = putShaped(kind, ValuePath::Field, text, std::strlen(text));
  } else if (!output_.joined() && !settings_.readerForm()) {
    // The separator, then the value joined into a block of its own.
    const JobOutput::Pieces pieces(output_);
    status = pieces.put(pendingSeparator_.data(), pendingSeparator_.size());
    if (status != StatusOk) return status;
    HeapText joined;
    status = joinFormattedText(value, rule, &joined.text, &joined.length);
    if (status != StatusOk) return status;
    const FieldShape shape = shapeOf(settings_, kind, ValuePath::Field, joined.text, joined.length);
    status = putValue(pieces, settings_, shape, joined.text, joined.length);
  } else if (!putInRoom(kind, value, rule, status)) {
    const JoinedValue joined(*this, value, rule);
    if (joined.status != StatusOk) return joined.status;
    status = putShaped(kind, ValuePath::Field, joined.text, joined.length);
  }
  if (status != StatusOk) return status;
  pendSeparator();
  lineHasText = 1;
  return StatusOk;
}

std::uint16_t ExportFormat::writeCell(const FieldItem *field, std::uint32_t /*reserved*/,
                                      std::uintptr_t value) {
  if (!hasRequiredMembers(field)) return StatusNullPointer;
  if (field->skip != 0) return StatusOk;
  lineHasText = 1;

  // A cell is always formatted by the field's own format record, and keeps its commas.
  const FormattedText *formatted = nullptr;
  const std::uint16_t status =
      hostcall::formatValue(job, field, field->formatSpec, value, &formatted);
  if (status != StatusOk) return status;
  const std::uint16_t kind = field->valueInfo->kind;
  if (isTextKind(kind) && settings_.standardQuoting && hasNoText(formatted)) {
    const std::uint16_t nullStatus = putNull();
    if (nullStatus != StatusOk) return nullStatus;
    pendSeparator();
    return StatusOk;
  }
  if (isTextKind(kind)) {
    const char *text = mainTextOf(formatted);
    return writeCellText(field, text, std::strlen(text));
  }
  if (output_.joined() || settings_.readerForm()) {
    const JoinedValue joined(*this, formatted, CommaRule::KeepAll);
    if (joined.status != StatusOk) return joined.status;
    return writeCellText(field, joined.text, joined.length);
  }
  HeapText joined;
  const std::uint16_t joinStatus =
      joinFormattedText(formatted, CommaRule::KeepAll, &joined.text, &joined.length);
  if (joinStatus != StatusOk) return joinStatus;
  return writeCellText(field, joined.text, joined.length);
}

std::uint16_t ExportFormat::writeCellText(const FieldItem *field, const char *text,
                                          std::size_t length) {
  const std::uint16_t status = putShaped(field->valueInfo->kind, ValuePath::Cell, text, length);
  if (status != StatusOk) return status;
  pendSeparator();
  return StatusOk;
}

std::uint16_t ExportFormat::joinFormattedText(const FormattedText *formattedText, CommaRule rule,
                                              char **textOut, std::size_t *lengthOut) {
  *lengthOut = 0;
  if (isLoneText(formattedText)) {
    const char *const text = mainTextOf(formattedText);
    const std::size_t whole = std::strlen(text);
    char *joined = static_cast<char *>(platform::heapAlloc(whole + 1));
    *textOut = joined;
    if (joined == nullptr) return StatusNoMemory;
    const std::size_t length = copyByCommaRule(joined, text, whole, rule);
    joined[length] = '\0';
    *lengthOut = length;
    return StatusOk;
  }
  const ValueParts parts(formattedText);
  char *joined = static_cast<char *>(platform::heapAlloc(parts.total + 1));
  *textOut = joined;
  if (joined == nullptr) return StatusNoMemory;
  const std::size_t length = parts.copyTo(joined, rule);
  joined[length] = '\0';
  *lengthOut = length;
  return StatusOk;
}

}  // namespace sepfmt::engine
