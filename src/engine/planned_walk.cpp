// A record-mode job's plan: every check the walk makes of the report's
// records, made once at the job's start, and the walk of a record's
// sections from the plan.
#include "engine/export_format.h"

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
  if (section->display->visible == 0) return true;  // its objects are never read
  if (section->objectCount != 0 && section->objects == nullptr) return false;
  for (std::uint32_t index = 0; index < section->objectCount; ++index) {
    const ReportObject *object = section->objects[index];
    if (object == nullptr) return false;
    if (object->auxCount != 0 && object->auxItems == nullptr) return false;
    if (object->fieldCount != 0 && object->fields == nullptr) return false;
    for (std::uint32_t field = 0; field < object->fieldCount; ++field) {
      if (!hasRequiredMembers(object->fields[field])) return false;
      if (object->fields[field]->skip == 0) ++fields;
    }
  }
  return true;
}

}  // namespace

void ExportFormat::makePlan() {
  plan_.discard();
  if (!followsPlan() || report->mode == GridMode) return;
  if (job->beginSection == nullptr || job->endSection == nullptr) return;

  // The sections in line order, as the walk visits them.
  const LinePositions at{groupCount};
  const std::size_t sectionCount = at.count();
  const auto sectionAt = [&](std::size_t position) -> const SectionInfo * {
    if (position == LinePositions::Leading) return leadingSection;
    if (position == LinePositions::Header) return headerSection;
    if (position < at.detail()) return groupSections[position - 1].header;
    if (position == at.detail()) return detailSection;
    if (position < at.closing()) return groupSections[at.closing() - position].footer;
    if (position == at.closing()) return closingSection;
    if (position == at.footer()) return footerSection;
    return trailingSection;
  };

  std::size_t fieldCount = 0;
  for (std::size_t position = 0; position < sectionCount; ++position) {
    const SectionInfo *section = sectionAt(position);
    std::size_t fields = 0;
    if (section != nullptr && !checkObjects(section, fields)) return;
    fieldCount += fields;
  }
  if (!JobPlan::fits(sectionCount, fieldCount)) return;

  std::size_t next = 0;
  for (std::size_t position = 0; position < sectionCount; ++position) {
    const SectionInfo *section = sectionAt(position);
    PlannedSection &planned = plan_.section(position);
    planned = {section, 0, static_cast<std::uint16_t>(next), 0};
    if (section == nullptr || section->display->visible == 0) continue;
    planned.repetitions = section->kind == DetailSection ? detailSection->area->number : 1;
    for (std::uint32_t index = 0; index < section->objectCount; ++index) {
      const ReportObject *object = section->objects[index];
      for (std::uint32_t field = 0; field < object->fieldCount; ++field) {
        if (object->fields[field]->skip != 0) continue;
        plan_.field(next++) = planField(object->fields[field]);
      }
    }
    planned.fieldCount = static_cast<std::uint16_t>(next - planned.firstField);
  }
  plan_.markReady();
}

std::uint16_t ExportFormat::processPlannedSection(const PlannedSection &planned,
                                                  std::uint16_t atBoundary) {
  job->beginSection(job->hostContext, planned.section, atBoundary);
  std::uint16_t status = StatusOk;
  if (planned.fieldCount != 0) {
    switch (fieldForm_) {
      case FieldForm::General:
        status = writePlannedFields<FieldForm::General>(planned);
        break;
      case FieldForm::JoinedUsual:
        status = writePlannedFields<FieldForm::JoinedUsual>(planned);
        break;
      case FieldForm::JoinedStandard:
        status = writePlannedFields<FieldForm::JoinedStandard>(planned);
        break;
    }
  }
  job->endSection(job->hostContext);
  return status;
}

}  // namespace sepfmt::engine
