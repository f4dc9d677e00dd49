// A record-mode job's plan: every check the walk makes of the report's
// records, made once at the job's start, and the walk of a record's
// sections from the plan.
#include <utility>

#include "engine/export_format.h"
#include "engine/planned_field.h"

namespace sepfmt::engine {
namespace {

bool hasRequiredMembers(const FieldItem *field) {
  return field != nullptr && field->auxData != nullptr && field->valueInfo != nullptr &&
         field->formatSpec != nullptr;
}

// Whether the walk finds nothing wrong with the section's objects, and the
// fields it writes of one repetition; their count goes to `fields`.
bool checkObjects(const SectionInfo *section, std::size_t &fields) {
  fields = 0;
  // A hidden section passes with a count of zero, whatever its object array holds.
  if (section->display->visible == 0) return true;  // its objects are never read
  if (section->objectCount != 0 && section->objects == nullptr) return false;
  for (std::uint32_t index = 0; index < section->objectCount; ++index) {
    const ReportObject *object = section->objects[index];
    if (object == nullptr) return false;
    if (object->auxCount != 0 && object->auxItems == nullptr) return false;
    if (object->fieldCount != 0 && object->fields == nullptr) return false;
    for (std::uint32_t field = 0; field < object->fieldCount; ++field) {
      // The members are checked before `skip` is looked at, so even a skipped field that lacks one
      // refuses the plan.
      if (!hasRequiredMembers(object->fields[field])) return false;
      if (object->fields[field]->skip == 0) ++fields;
    }
  }
  return true;
}

}  // namespace

// Works in two passes: the first checks and counts, the second fills the plan. Every early return
// leaves the plan not ready, and writeRecord then sends the records through walkRecord, which
// meets a faulty object in its turn.
void ExportFormat::makePlan() {
  plan_.discard();
  if (!followsPlan() || report->mode == GridMode) return;
  // A missing callback is met where the full walk first needs it.
  if (job->beginSection == nullptr || job->endSection == nullptr || job->getReportText == nullptr) {
    return;
  }

  // The sections in line order, as the walk visits them.
  const LinePositions at{groupCount};
  const std::size_t sectionCount = at.count();
  const auto sectionAt = [&](std::size_t position) -> const SectionInfo * {
    if (position == LinePositions::Leading) return leadingSection;
    if (position == LinePositions::Header) return headerSection;
    if (position < at.detail()) return groupSections[position - 1].header;
    if (position == at.detail()) return detailSection;
    // The distance to the closing position is the level, so footers run from the deepest group
    // outwards: the position just before closing gives level 1.
    if (position < at.closing()) return groupSections[at.closing() - position].footer;
    if (position == at.closing()) return closingSection;
    if (position == at.footer()) return footerSection;
    return trailingSection;
  };

  std::size_t fieldCount = 0;
  for (std::size_t position = 0; position < sectionCount; ++position) {
    const SectionInfo *section = sectionAt(position);
    std::size_t fields = 0;
    // A null section adds no fields here and gets no step in the second pass.
    if (section != nullptr && !checkObjects(section, fields)) return;
    fieldCount += fields;
  }
  // Both totals are known before the first entry is written, so a plan that does not fit is given
  // up whole.
  if (!JobPlan::fits(sectionCount, fieldCount)) return;

  // Where each position's atBoundary comes from.
  const auto boundaryAt = [&](std::size_t position) -> std::pair<SectionBoundary, std::uint16_t> {
    if (position <= LinePositions::Header) return {SectionBoundary::FirstRecord, 0};
    if (position < at.detail()) {
      // The level is stored, not the flag: openGroupCount changes from record to record, so
      // writePlannedRecord has to compare them each time.
      return {SectionBoundary::GroupLevel, static_cast<std::uint16_t>(position - 1)};
    }
    if (position == at.detail()) return {SectionBoundary::Detail, 0};
    if (position < at.closing()) {
      return {SectionBoundary::GroupLevel, static_cast<std::uint16_t>(at.closing() - position)};
    }
    return {SectionBoundary::ClosingFlag, 0};
  };

  // Counts planned fields across all sections, so the fields of one section lie side by side and
  // firstField with fieldCount describes them.
  std::size_t next = 0;
  for (std::size_t position = 0; position < sectionCount; ++position) {
    const SectionInfo *section = sectionAt(position);
    PlannedSection &planned = plan_.section(position);
    const auto [boundary, level] = boundaryAt(position);
    planned = {section, 0, static_cast<std::uint16_t>(next), 0, boundary, level};
    if (section == nullptr) continue;
    if (section->display->visible != 0) {
      // Repetitions multiply the writing, not the plan: a detail area number of 3 with four fields
      // takes four entries and writes twelve values. A hidden section keeps zero for both and is
      // only announced.
      planned.repetitions = section->kind == DetailSection ? detailSection->area->number : 1;
      for (std::uint32_t index = 0; index < section->objectCount; ++index) {
        const ReportObject *object = section->objects[index];
        for (std::uint32_t field = 0; field < object->fieldCount; ++field) {
          // Must stay the same test as in checkObjects, or `next` would run past the count that
          // JobPlan::fits accepted.
          if (object->fields[field]->skip != 0) continue;
          plan_.field(next++) = planField(object->fields[field]);
        }
      }
      planned.fieldCount = static_cast<std::uint16_t>(next - planned.firstField);
    }
    // Every section the report has is visited; only the leading, closing
    // and trailing sections may be missing.
    plan_.addStep(planned);
  }
  // These are copies from the job's start: a callback replaced in the job afterwards is not the
  // one writePlannedRecord calls.
  plan_.calls = {job->beginSection, job->endSection, job->getReportText, job->hostContext};
  plan_.markReady();
}

// Walks the plan's steps as walkRecord walks the sections. The caller must have limited
// levelsEnded to groupCount, since it is subtracted from openGroupCount after the detail and a
// larger value would wrap.
template <FieldForm Form, typename Held>
std::uint16_t ExportFormat::writePlannedRecord(std::uint16_t levelsEnded,
                                               std::uint16_t closingFlag) {
  constexpr bool Joined = Form == FieldForm::JoinedUsual || Form == FieldForm::JoinedStandard;
  // Counted before anything can fail, so a failed first record still uses up the first-record
  // flag.
  ++recordCount;
  const std::uint16_t firstRecord = recordCount == 1 ? 1 : 0;
  lineHasText = 0;
  pendLineStart();
  const JobPlan::Calls calls = plan_.calls;
  const PlannedField *const fields = plan_.fields();
  // The joined forms hold the line in locals for the whole record.
  Held held{};
  // From here on, every way out has to go through putBack, or the text held in the locals would be
  // lost to output_ and line_.
  if constexpr (Joined) held = Held::of(output_, line_, settings_);
  for (const PlannedSection *step = plan_.steps(); step != plan_.stepsEnd(); ++step) {
    std::uint16_t atBoundary = 1;
    switch (step->boundary) {
      case SectionBoundary::FirstRecord:
        atBoundary = firstRecord;
        break;
      case SectionBoundary::GroupLevel:
        // One test serves headers and footers because openGroupCount changes at the detail. With
        // three groups and 1 still open, headers 2 and 3 get 1 and header 1 gets 0; if the record
        // then ends two levels, 3 becomes 1 and the footers get the same flags.
        atBoundary = step->level > openGroupCount ? 1 : 0;
        break;
      case SectionBoundary::Detail:
        // Every group is open at the detail; those the record ends close
        // after it.
        openGroupCount = groupCount;
        break;
      case SectionBoundary::ClosingFlag:
        atBoundary = closingFlag;
        break;
    }
    // Hidden sections and those without fields are announced too; only the writing below is left
    // out.
    calls.beginSection(calls.context, step->section, atBoundary);
    std::uint16_t status = StatusOk;
    if (step->fieldCount != 0 && step->repetitions != 0) {
      const PlannedField *const first = fields + step->firstField;
      const PlannedField *const end = first + step->fieldCount;
      for (std::uint32_t repetition = 0; repetition < step->repetitions; ++repetition) {
        for (const PlannedField *field = first; field != end; ++field) {
          const FormattedText *value = nullptr;
          if (field->source != ValueSource::ReportText) {
            status = fetchValue(*field, value);
          } else {
            std::uint16_t extra = 0;
            status = calls.getReportText(calls.context, field->field, &value, &extra);
          }
          if (status == StatusOk) {
            if constexpr (Joined) {
              status = putHeldValue<Form>(held, *field, value);
            } else {
              status = putFetchedValue<Form>(*field, value);
            }
          }
          // If the very first field fails, lineHasText keeps what earlier sections set. A failure
          // in the second field, or in the first field of a second repetition, sets it.
          if (status != StatusOk) {
            // The fields before this one are on the line.
            if (field != first || repetition != 0) lineHasText = 1;
            break;
          }
        }
        if (status != StatusOk) break;
      }
      if (status == StatusOk) lineHasText = 1;
    }
    // Called before the status is looked at, so a failed field still leaves each beginSection with
    // its endSection.
    calls.endSection(calls.context);
    if (status != StatusOk) {
      if constexpr (Joined) held.putBack(output_, line_, settings_);
      return status;
    }
    if (step->boundary == SectionBoundary::Detail) {
      // Lowered between the detail and the first footer, which reads it. A record that fails in
      // the detail has returned by now and leaves openGroupCount at groupCount.
      openGroupCount = static_cast<std::uint16_t>(openGroupCount - levelsEnded);
    }
  }
  // No section wrote a field, so the record ends without a line end.
  if (lineHasText == 0) {
    if constexpr (Joined) held.putBack(output_, line_, settings_);
    return StatusOk;
  }
  if constexpr (Joined) {
    // The line end into the held line, when nothing has to enclose an
    // empty line first and it fits.
    const std::string_view lineEnd = settings_.lineEnd;
    // A line end that exactly fills the room still goes in: two bytes fit a room of two.
    if (!line_.emptySoFar && lineEnd.size() <= held.room()) {
      held.end = putFraming(held.end, lineEnd);
      held.putBack(output_, line_, settings_);
      return StatusOk;
    }
    // putLineEnd works on output_ and line_, so they must have the held line back first.
    held.putBack(output_, line_, settings_);
  }
  return putLineEnd(output_, settings_, line_);
}

// Turns the job's form into template arguments once per record, so the loop of fields does not
// choose it again for each value.
std::uint16_t ExportFormat::walkPlan(std::uint16_t levelsEnded, std::uint16_t closingFlag) {
  switch (fieldForm_) {
    case FieldForm::JoinedUsual:
      if (byteLine_) {
        return writePlannedRecord<FieldForm::JoinedUsual, HeldByteLine>(levelsEnded, closingFlag);
      }
      return writePlannedRecord<FieldForm::JoinedUsual, HeldLine>(levelsEnded, closingFlag);
    case FieldForm::JoinedStandard:
      if (byteLine_) {
        return writePlannedRecord<FieldForm::JoinedStandard, HeldByteLine>(levelsEnded,
                                                                           closingFlag);
      }
      return writePlannedRecord<FieldForm::JoinedStandard, HeldLine>(levelsEnded, closingFlag);
    case FieldForm::PiecesUsual:
      // Outside the joined forms the held line is never filled or put back, so byteLine_ makes no
      // difference and HeldLine only completes the template's arguments.
      return writePlannedRecord<FieldForm::PiecesUsual, HeldLine>(levelsEnded, closingFlag);
    case FieldForm::General:
      break;
  }
  return writePlannedRecord<FieldForm::General, HeldLine>(levelsEnded, closingFlag);
}

}  // namespace sepfmt::engine
