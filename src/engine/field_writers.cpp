// One field or grid cell as text: its source by value kind, the pending
// separator, the value in its written form. The pieces go to the job's
// output: one writeOutput call each, a value that is not a text first joined
// into a block of its own; or, for a host that asked for joined writes,
// straight into the instance's buffer, commas dropped while copying.
#include <cstring>

#include "engine/comma_removal.h"
#include "engine/export_format.h"
#include "engine/host_calls.h"
#include "engine/line_texts.h"
#include "engine/reader_form.h"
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

// Bytes past a copy without commas that the wide copy may store into.
constexpr std::size_t WideCopySlack = sizeof(std::uint64_t);

// Most hosts answer a value with its main text alone.
bool isLoneText(const FormattedText *value) {
  return value == nullptr || (value->part1 == nullptr && value->part2 == nullptr &&
                              value->part4 == nullptr && value->part5 == nullptr);
}

// The non-null parts of a value in their joined order, each measured once.
struct ValueParts {
  static constexpr std::size_t Most = 5;

  explicit ValueParts(const FormattedText &value) {
    for (const char *part : {value.part1, value.part2, value.text, value.part4, value.part5}) {
      if (part == nullptr) continue;
      texts[count] = part;
      lengths[count] = std::strlen(part);
      total += lengths[count];
      ++count;
    }
  }

  // The bytes the value takes as written.
  std::size_t writtenLength(bool dropCommas) const {
    std::size_t length = total;
    if (dropCommas) {
      for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t at = 0; at < lengths[i]; ++at) length -= texts[i][at] == ',' ? 1 : 0;
      }
    }
    return length;
  }

  const char *texts[Most] = {};
  std::size_t lengths[Most] = {};
  std::size_t count = 0;
  std::size_t total = 0;
};

// The pending separator, the quote text, the text and the quote text
// again, as four pieces into either form of the output.
template <typename Output>
std::uint16_t putQuotedPieces(Output &output, const ExportFormat &format, const char *text,
                              std::size_t length) {
  std::uint16_t status = output.put(format.pendingSeparator, format.pendingSeparatorLength);
  if (status != StatusOk) return status;
  status = output.put(format.quote, format.quoteLength);
  if (status != StatusOk) return status;
  status = output.put(text, length);
  if (status != StatusOk) return status;
  return output.put(format.quote, format.quoteLength);
}

// The same pieces; in joined writes, when the field fits the room left,
// copied in place at once.
std::uint16_t putQuoted(ExportFormat &format, const char *text, std::size_t length) {
  JobOutput &output = format.output;
  if (!output.joined()) {
    const JobOutput::Pieces pieces(output);
    return putQuotedPieces(pieces, format, text, length);
  }
  const std::size_t separatorLength = format.pendingSeparatorLength;
  const std::size_t quoteLength = format.quoteLength;
  const std::size_t fieldLength = separatorLength + 2 * quoteLength + length;
  if (fieldLength > output.room()) return putQuotedPieces(output, format, text, length);
  char *to = output.end();
  copyFraming(to, format.pendingSeparator, separatorLength);
  to += separatorLength;
  copyFraming(to, format.quote, quoteLength);
  to += quoteLength;
  copyBytes(to, text, length);
  copyFraming(to + length, format.quote, quoteLength);
  output.advance(fieldLength);
  return StatusOk;
}

// The pending separator and a value of one text. Piece by piece the text
// comes as it is written; in joined writes a number's text loses its commas
// on the way into the buffer when `dropCommas` is set. Inline in each
// writer: it is most of a field's work.
[[gnu::always_inline]] inline std::uint16_t putPlain(ExportFormat &format, const char *text,
                                                     std::size_t length, bool dropCommas) {
  JobOutput &output = format.output;
  const std::size_t separatorLength = format.pendingSeparatorLength;
  if (!output.joined()) {
    const JobOutput::Pieces pieces(output);
    const std::uint16_t status = pieces.put(format.pendingSeparator, separatorLength);
    if (status != StatusOk) return status;
    return pieces.put(text, length);
  }
  if (separatorLength + length > output.room()) {
    const std::uint16_t status = output.put(format.pendingSeparator, separatorLength);
    if (status != StatusOk) return status;
    return dropCommas ? output.putWithoutCommas(text, length) : output.put(text, length);
  }
  char *to = output.end();
  copyFraming(to, format.pendingSeparator, separatorLength);
  to += separatorLength;
  if (dropCommas) {
    output.advance(separatorLength + copyWithoutCommasWide(to, text, length));
  } else {
    copyBytes(to, text, length);
    output.advance(separatorLength + length);
  }
  return StatusOk;
}

// Joined writes: the pending separator and the parts of a value, straight
// into the buffer. A value too long for one write is refused whole.
std::uint16_t putParts(ExportFormat &format, const FormattedText &value, bool dropCommas) {
  JobOutput &output = format.output;
  const ValueParts parts(value);
  std::uint16_t status = output.put(format.pendingSeparator, format.pendingSeparatorLength);
  if (status != StatusOk) return status;
  if (parts.total > MaxWriteLength && parts.writtenLength(dropCommas) > MaxWriteLength) {
    return StatusShortWrite;
  }
  for (std::size_t i = 0; i < parts.count && status == StatusOk; ++i) {
    status = dropCommas ? output.putWithoutCommas(parts.texts[i], parts.lengths[i])
                        : output.put(parts.texts[i], parts.lengths[i]);
  }
  return status;
}

// The parts of a value that has more than its main text, joined in their
// order into one block; kept out of the common path of joinFormattedText.
[[gnu::noinline]] std::uint16_t joinParts(const FormattedText &value, bool dropCommas,
                                          char **textOut, std::size_t *lengthOut) {
  const ValueParts parts(value);
  char *joined = static_cast<char *>(platform::heapAlloc(parts.total + 1));
  *textOut = joined;
  if (joined == nullptr) return StatusNoMemory;
  char *end = joined;
  for (std::size_t i = 0; i < parts.count; ++i) {
    if (dropCommas) {
      end += copyWithoutCommas(end, parts.texts[i], parts.lengths[i]);
    } else {
      copyBytes(end, parts.texts[i], parts.lengths[i]);
      end += parts.lengths[i];
    }
  }
  *end = '\0';
  *lengthOut = static_cast<std::size_t>(end - joined);
  return StatusOk;
}

// Pieces one by one: the pending separator, then the value joined into a
// block of its own, written and released.
std::uint16_t putJoinedBlock(ExportFormat &format, const FormattedText *value, bool dropCommas) {
  const JobOutput::Pieces pieces(format.output);
  std::uint16_t status = pieces.put(format.pendingSeparator, format.pendingSeparatorLength);
  if (status != StatusOk) return status;
  char *joined = nullptr;
  std::size_t length = 0;
  status = format.joinFormattedText(value, dropCommas, &joined, &length);
  if (status != StatusOk) return status;
  status = pieces.put(joined, length);
  platform::heapFree(joined);
  return status;
}

// A field's value in the form standard readers read: a text alone, any
// other value with its parts joined. Kept out of writeField, whose usual
// path stays as small as it is without the extensions.
[[gnu::noinline]] std::uint16_t writeReaderForm(ExportFormat &format, std::uint16_t kind,
                                                const FormattedText *value) {
  if (isTextKind(kind) || isLoneText(value)) {
    const char *text = mainTextOf(value);
    return putReaderForm(format, kind, text, std::strlen(text));
  }
  const JoinedValue joined(format, value);
  if (joined.status != StatusOk) return joined.status;
  return putReaderForm(format, kind, joined.text, joined.length);
}

}  // namespace

void removeCommas(char *text) {
  if (text == nullptr) return;
  text[copyWithoutCommas(text, text, std::strlen(text))] = '\0';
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

  // Numbers lose their commas on the field path, unless the value takes
  // the form standard readers read.
  const bool dropCommas = isNumericKind(kind);
  if (isTextKind(kind)) {
    const char *text = mainTextOf(value);
    status = readerForms == 0 ? putQuoted(*this, text, std::strlen(text))
                              : writeReaderForm(*this, kind, value);
  } else if (takesReaderForm(*this, kind)) {
    status = writeReaderForm(*this, kind, value);
  } else if (!output.joined()) {
    status = putJoinedBlock(*this, value, dropCommas);
  } else if (isLoneText(value)) {
    const char *text = mainTextOf(value);
    status = putPlain(*this, text, std::strlen(text), dropCommas);
  } else {
    status = putParts(*this, *value, dropCommas);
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
  if (isTextKind(kind) || (output.joined() && isLoneText(formatted))) {
    const char *text = mainTextOf(formatted);
    return writeCellText(field, text, std::strlen(text));
  }
  if (takesReaderForm(*this, kind)) {
    const JoinedValue joined(*this, formatted);
    if (joined.status != StatusOk) return joined.status;
    return writeCellText(field, joined.text, joined.length);
  }
  if (output.joined()) {
    const std::uint16_t partsStatus = putParts(*this, *formatted, false);
    if (partsStatus != StatusOk) return partsStatus;
    pendSeparator();
    return StatusOk;
  }

  char *joined = nullptr;
  std::size_t length = 0;
  const std::uint16_t joinStatus = joinFormattedText(formatted, false, &joined, &length);
  if (joinStatus != StatusOk) return joinStatus;
  const std::uint16_t writeStatus = writeCellText(field, joined, length);
  platform::heapFree(joined);
  return writeStatus;
}

std::uint16_t ExportFormat::writeCellText(const FieldItem *field, const char *text,
                                          std::size_t length) {
  const std::uint16_t kind = field->valueInfo->kind;
  std::uint16_t status = StatusOk;
  if (isTextKind(kind)) {
    status = readerForms == 0 ? putQuoted(*this, text, length)
                              : putReaderForm(*this, kind, text, length);
  } else {
    status = takesReaderForm(*this, kind) ? putReaderForm(*this, kind, text, length)
                                          : putPlain(*this, text, length, false);
  }
  if (status != StatusOk) return status;
  pendSeparator();
  return StatusOk;
}

std::uint16_t ExportFormat::joinFormattedText(const FormattedText *formattedText, bool dropCommas,
                                              char **textOut, std::size_t *lengthOut) {
  *lengthOut = 0;
  if (isLoneText(formattedText)) {
    const char *text = mainTextOf(formattedText);
    const std::size_t length = std::strlen(text);
    // Room for the NUL, and for the eight bytes a wide copy may touch.
    char *joined =
        static_cast<char *>(platform::heapAlloc(length + (dropCommas ? WideCopySlack : 1)));
    *textOut = joined;
    if (joined == nullptr) return StatusNoMemory;
    std::size_t kept = length;
    if (dropCommas) {
      kept = copyWithoutCommasWide(joined, text, length);
    } else {
      copyBytes(joined, text, length);
    }
    joined[kept] = '\0';
    *lengthOut = kept;
    return StatusOk;
  }
  return joinParts(*formattedText, dropCommas, textOut, lengthOut);
}

}  // namespace sepfmt::engine
