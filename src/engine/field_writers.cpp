// One field or grid cell: its members checked, its text asked of the host
// by its source, and its value handed to the one field writer (putField,
// engine/field_writer.h), which writes it in the shape decided for it.
#include <cstring>

#include "engine/export_format.h"
#include "engine/field_writer.h"
#include "engine/host_calls.h"
#include "engine/line_texts.h"
#include "engine/planned_field.h"
#include "engine/value_join.h"
#include "engine/value_kinds.h"
#include "locale/format_specs.h"
#include "platform/heap.h"

namespace sepfmt::engine {
namespace {

bool hasRequiredMembers(const FieldItem *field) {
  return field != nullptr && field->auxData != nullptr && field->valueInfo != nullptr &&
         field->formatSpec != nullptr;
}

}  // namespace

PlannedField ExportFormat::planField(const FieldItem *field) const {
  // Numbers and dates come as the report shows them, or formatted by the
  // plug-in's own records from the regional settings.
  const std::uint16_t kind = field->valueInfo->kind;
  ValueSource source = ValueSource::ReportText;
  if (isNumericKind(kind) && sameNumberFormats == 0) {
    source = ValueSource::NumberFormat;
  } else if (isDateKind(kind) && sameDateFormats == 0) {
    source = ValueSource::DateFormat;
  }
  return {field, kind, source, isNumericKind(kind) ? settings_.commaRule : CommaRule::KeepAll,
          shapeRuleOf(settings_, kind, ValuePath::Field)};
}

std::uint16_t ExportFormat::writeField(const FieldItem *field) {
  if (!hasRequiredMembers(field)) return StatusNullPointer;
  if (field->skip != 0) return StatusOk;
  return writePlannedField<FieldForm::General>(planField(field));
}

std::uint16_t ExportFormat::writeCell(const FieldItem *field, std::uint32_t /*reserved*/,
                                      std::uintptr_t value) {
  if (!hasRequiredMembers(field)) return StatusNullPointer;
  if (field->skip != 0) return StatusOk;
  lineHasText = 1;

  // A cell is always formatted by the field's own format record, and keeps
  // its commas; its value is joined before anything of it is written.
  const FormattedText *formatted = nullptr;
  std::uint16_t status = hostcall::formatValue(job, field, field->formatSpec, value, &formatted);
  if (status != StatusOk) return status;
  if (isTextKind(field->valueInfo->kind)) {
    const ValueText text = mainTextOf(formatted);
    if (text.absent && settings_.standardQuoting) {
      // A NULL, written bare.
      ReadyValue null(text);
      return putField(output_, settings_, line_,
                      shapeRuleOf(settings_, RPX_KIND_TEXT, ValuePath::Cell), null);
    }
    return writeCellText(field, text.text, text.length);
  }
  const bool onHeap = !output_.joined() && !settings_.readerForm();
  if (!onHeap && isLoneText(formatted)) {
    const ValueText text = mainTextOf(formatted);
    return writeCellText(field, text.text, text.length);
  }
  if (onHeap) {
    // Piece by piece, every value is joined into a block of its own.
    std::size_t length = 0;
    char *const block = joinOnHeap(ValueParts(formatted), CommaRule::KeepAll, length);
    if (block == nullptr) return StatusNoMemory;
    status = writeCellText(field, block, length);
    platform::heapFree(block);
    return status;
  }
  JoinedValue joined(formatted, CommaRule::KeepAll);
  status = joined.obtain();
  if (status != StatusOk) return status;
  return writeCellText(field, joined.text().text, joined.text().length);
}

std::uint16_t ExportFormat::writeCellText(const FieldItem *field, const char *text,
                                          std::size_t length) {
  const std::uint16_t kind = field->valueInfo->kind;
  const ShapeRule rule =
      kind < CellRuleKinds ? cellRules_[kind] : shapeRuleOf(settings_, kind, ValuePath::Cell);
  ReadyValue ready({text, length});
  switch (fieldForm_) {
    case FieldForm::JoinedUsual:
      if (byteLine_) {
        return putField<FieldForm::JoinedUsual, HeldByteLine>(output_, settings_, line_, rule,
                                                              ready);
      }
      return putField<FieldForm::JoinedUsual>(output_, settings_, line_, rule, ready);
    case FieldForm::JoinedStandard:
      if (byteLine_) {
        return putField<FieldForm::JoinedStandard, HeldByteLine>(output_, settings_, line_, rule,
                                                                 ready);
      }
      return putField<FieldForm::JoinedStandard>(output_, settings_, line_, rule, ready);
    case FieldForm::PiecesUsual:
    case FieldForm::General:
      break;
  }
  return putField(output_, settings_, line_, rule, ready);
}

std::uint16_t ExportFormat::joinFormattedText(const FormattedText *formattedText, CommaRule rule,
                                              char **textOut, std::size_t *lengthOut) {
  *textOut = joinOnHeap(ValueParts(formattedText), rule, *lengthOut);
  return *textOut != nullptr ? StatusOk : StatusNoMemory;
}

}  // namespace sepfmt::engine
