// A planned field's value: asked of the host by its source, then handed
// to putField (engine/field_writer.h) in the job's form. Shared by the
// field step of the full walk and the plan's walk of a record.
#pragma once

#include <cstdint>

#include "engine/export_format.h"
#include "engine/field_writer.h"
#include "engine/host_calls.h"
#include "engine/value_join.h"
#include "locale/format_specs.h"

namespace sepfmt::engine {

// The field's text, asked of the host by its source.
[[gnu::always_inline]] inline std::uint16_t ExportFormat::fetchValue(
    const PlannedField &planned, const FormattedText *&value) const {
  if (planned.source == ValueSource::ReportText) {
    return hostcall::getReportText(job, planned.field, &value);
  }
  const void *spec = &locale::localeState.job.dateFormatSpec;
  if (planned.source == ValueSource::NumberFormat) {
    locale::setDigitsForKind(planned.kind);
    spec = &locale::localeState.job.numberFormatSpec;
  }
  std::uintptr_t reference = 0;
  const std::uint16_t status = hostcall::getFieldValue(job, planned.field, &reference);
  if (status != StatusOk) return status;
  return hostcall::formatValue(job, planned.field, spec, reference, &value);
}

// The value in its shape, through putField, in the general form or piece
// by piece.
template <FieldForm Form>
[[gnu::always_inline]] inline std::uint16_t ExportFormat::putFetchedValue(
    const PlannedField &planned, const FormattedText *value) {
  static_assert(Form == FieldForm::General || Form == FieldForm::PiecesUsual,
                "the joined forms write a held line");
  if (planned.shape.textKind) {
    ReadyValue text(mainTextOf(value));
    return putField<Form>(output_, settings_, line_, planned.shape, text);
  }
  if (Form == FieldForm::PiecesUsual || (!output_.joined() && !settings_.readerForm())) {
    // Piece by piece, every value is joined into a block of its own, after
    // the separator has been written.
    HeapJoinedValue joined(value, planned.rule);
    return putField<Form>(output_, settings_, line_, planned.shape, joined);
  }
  JoinedValue joined(value, planned.rule);
  return putField<Form>(output_, settings_, line_, planned.shape, joined);
}

// The value in its shape, through putField, in a joined form.
template <FieldForm Form, typename Held>
[[gnu::always_inline]] inline std::uint16_t ExportFormat::putHeldValue(Held &held,
                                                                       const PlannedField &planned,
                                                                       const FormattedText *value) {
  const auto outOfLine = [&] { return putHeldValueOutOfLine<Form>(held, planned, value); };
  if (planned.shape.textKind) {
    ReadyValue text(mainTextOf(value));
    return putField<Form>(held, settings_, line_, planned.shape, text, outOfLine);
  }
  HostValue answer(value, planned.rule);
  return putField<Form>(held, settings_, line_, planned.shape, answer, outOfLine);
}

// putHeldValue's paths through the buffer, out of the loop of fields: only
// the instance, the held line, the field and its value are passed to them.
template <FieldForm Form, typename Held>
[[gnu::noinline]] std::uint16_t ExportFormat::putHeldValueOutOfLine(Held &held,
                                                                    const PlannedField &planned,
                                                                    const FormattedText *value) {
  if (planned.shape.textKind) {
    ReadyValue text(mainTextOf(value));
    return putHeldOutOfLine<Form>(held, output_, settings_, line_, planned.shape, text);
  }
  HostValue answer(value, planned.rule);
  return putHeldOutOfLine<Form>(held, output_, settings_, line_, planned.shape, answer);
}

template <FieldForm Form>
[[gnu::always_inline]] inline std::uint16_t ExportFormat::writePlannedField(
    const PlannedField &planned) {
  const FormattedText *value = nullptr;
  std::uint16_t status = fetchValue(planned, value);
  if (status == StatusOk) status = putFetchedValue<Form>(planned, value);
  if (status != StatusOk) return status;
  lineHasText = 1;
  return StatusOk;
}

}  // namespace sepfmt::engine
