// One field or grid cell as text: its source by value kind, the pending
// separator, the value in its written form. Every piece is one writeOutput
// call of its own; nothing is buffered here.
#include <cstring>

#include "engine/comma_removal.h"
#include "engine/export_format.h"
#include "engine/host_calls.h"
#include "engine/line_texts.h"
#include "engine/value_kinds.h"
#include "locale/format_specs.h"
#include "platform/heap.h"

namespace sepfmt::engine {
namespace {

// The most bytes one writeOutput call can confirm with its 16-bit count.
constexpr std::size_t MaxWriteLength = 0xFFFF;

bool hasRequiredMembers(const FieldItem *field) {
  return field != nullptr && field->auxData != nullptr && field->valueInfo != nullptr &&
         field->formatSpec != nullptr;
}

// The main text of a value; a host that answered 0 without one gave an empty value.
const char *mainTextOf(const FormattedText *value) {
  return value != nullptr && value->text != nullptr ? value->text : EmptyText;
}

// The length of a text. Most pieces of a line are a separator, a quote or a
// line end of a few bytes, measured here without a library call.
std::size_t textLength(const char *text) {
  constexpr std::size_t MeasuredInline = 4;
  for (std::size_t length = 0; length < MeasuredInline; ++length) {
    if (text[length] == '\0') return length;
  }
  return MeasuredInline + std::strlen(text + MeasuredInline);
}

// The quote text, the text and the quote text again, three writes.
inline std::uint16_t writeQuoted(ExportFormat &format, const char *text) {
  std::uint16_t status = format.writeString(format.quote);
  if (status != StatusOk) return status;
  status = format.writeString(text);
  if (status != StatusOk) return status;
  return format.writeString(format.quote);
}

// The parts of a value that has more than its main text, joined in their
// order into one block; kept out of the common path of joinFormattedText.
[[gnu::noinline]] std::uint16_t joinParts(const FormattedText &formattedText, char **textOut) {
  constexpr std::size_t PartCount = 5;
  const char *const parts[PartCount] = {formattedText.part1, formattedText.part2,
                                        formattedText.text, formattedText.part4,
                                        formattedText.part5};
  std::size_t lengths[PartCount];
  std::size_t total = 0;
  for (std::size_t i = 0; i < PartCount; ++i) {
    lengths[i] = parts[i] != nullptr ? textLength(parts[i]) : 0;
    total += lengths[i];
  }
  char *joined = static_cast<char *>(platform::heapAlloc(total + 1));
  *textOut = joined;
  if (joined == nullptr) return StatusNoMemory;
  char *end = joined;
  for (std::size_t i = 0; i < PartCount; ++i) {
    if (lengths[i] != 0) std::memcpy(end, parts[i], lengths[i]);
    end += lengths[i];
  }
  *end = '\0';
  return StatusOk;
}

}  // namespace

void removeCommas(char *text) {
  if (text == nullptr) return;
  char *kept = text;
  for (const char *read = text; *read != '\0'; ++read) {
    if (*read != ',') *kept++ = *read;
  }
  *kept = '\0';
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
    ownSpec = &locale::numberFormatSpec;
  } else if (isDateKind(kind) && sameDateFormats == 0) {
    ownSpec = &locale::dateFormatSpec;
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

  status = writeString(pendingSeparator);
  if (status != StatusOk) return status;
  if (isTextKind(kind)) {
    status = writeQuoted(*this, mainTextOf(value));
    if (status != StatusOk) return status;
  } else {
    char *joined = nullptr;
    status = joinFormattedText(value, &joined);
    if (status != StatusOk) return status;
    if (isNumericKind(kind)) removeCommas(joined);
    status = writeString(joined);
    platform::heapFree(joined);
    if (status != StatusOk) return status;
  }
  pendingSeparator = separator;
  lineHasText = 1;
  return StatusOk;
}

std::uint16_t ExportFormat::writeCell(const FieldItem *field, std::uint32_t /*reserved*/,
                                      std::uintptr_t value) {
  if (!hasRequiredMembers(field)) return StatusNullPointer;
  if (field->skip != 0) return StatusOk;
  lineHasText = 1;

  // A cell is always formatted by the field's own format record.
  const FormattedText *formatted = nullptr;
  const std::uint16_t status =
      hostcall::formatValue(job, field, field->formatSpec, value, &formatted);
  if (status != StatusOk) return status;
  if (isTextKind(field->valueInfo->kind)) return writeCellText(field, mainTextOf(formatted));

  char *joined = nullptr;
  const std::uint16_t joinStatus = joinFormattedText(formatted, &joined);
  if (joinStatus != StatusOk) return joinStatus;
  const std::uint16_t writeStatus = writeCellText(field, joined);
  platform::heapFree(joined);
  return writeStatus;
}

std::uint16_t ExportFormat::writeCellText(const FieldItem *field, const char *text) {
  std::uint16_t status = writeString(pendingSeparator);
  if (status != StatusOk) return status;
  status = isTextKind(field->valueInfo->kind) ? writeQuoted(*this, text) : writeString(text);
  if (status != StatusOk) return status;
  pendingSeparator = separator;
  return StatusOk;
}

std::uint16_t ExportFormat::joinFormattedText(const FormattedText *formattedText, char **textOut) {
  // A host that answered 0 without a FormattedText gave an empty value, and
  // most hosts answer the main text alone: one part, copied with its NUL.
  const char *text = EmptyText;
  if (formattedText != nullptr) {
    if (formattedText->part1 != nullptr || formattedText->part2 != nullptr ||
        formattedText->part4 != nullptr || formattedText->part5 != nullptr) {
      return joinParts(*formattedText, textOut);
    }
    if (formattedText->text != nullptr) text = formattedText->text;
  }
  const std::size_t size = textLength(text) + 1;
  char *joined = static_cast<char *>(platform::heapAlloc(size));
  *textOut = joined;
  if (joined == nullptr) return StatusNoMemory;
  std::memcpy(joined, text, size);
  return StatusOk;
}

std::uint16_t ExportFormat::writeString(const char *text) {
  if (job == nullptr) return StatusNullPointer;
  if (text == nullptr) text = EmptyText;
  const std::size_t length = textLength(text);
  // A longer text could not be confirmed written, so it is not handed over.
  if (length > MaxWriteLength) return StatusShortWrite;
  std::uint16_t written = 0;
  const std::uint16_t status =
      hostcall::writeOutput(job, static_cast<std::uint32_t>(length), &written, text);
  if (status != StatusOk) return status;
  return written == length ? StatusOk : StatusShortWrite;
}

}  // namespace sepfmt::engine
