// One record: the walk over the section table in line order, the sections,
// their objects or the detail grid, and the empty grid cell.
#include <cstddef>
#include <initializer_list>

#include "engine/export_format.h"
#include "engine/host_calls.h"
#include "engine/line_texts.h"

namespace sepfmt::engine {
namespace {

constexpr std::uint16_t AtBoundary = 1;

std::uint16_t boundaryFlag(std::uint32_t level, std::uint16_t openGroupCount) {
  return level > openGroupCount ? 1 : 0;
}

}  // namespace

std::uint16_t ExportFormat::processRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag) {
  // Only a started job has a complete section table to walk.
  if (job == nullptr || report == nullptr) return StatusNullPointer;
  if (groupCount != 0 && groupSections.entries() == nullptr) return StatusNullPointer;
  // Whatever the record wrote reaches the host before the entry point returns.
  return output_.handOver(writeRecord(groupsEnded, closingFlag));
}

std::uint16_t ExportFormat::walkRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag) {
  const auto step = [this](const SectionInfo *section, std::uint16_t atBoundary) {
    return processSection(section, atBoundary);
  };
  ++recordCount;
  const std::uint16_t firstRecord = recordCount == 1 ? 1 : 0;
  lineHasText = 0;
  pendLineStart();
  const bool recordMode = report->mode != GridMode;
  // More levels than the report has end only the levels it has.
  const std::uint16_t levelsEnded = groupsEnded > groupCount ? groupCount : groupsEnded;
  const bool summarySkipped = skipsSummary(groupsEnded);
  std::uint16_t status = StatusOk;

  if (!summarySkipped) {
    if (recordMode) {
      if (leadingSection != nullptr) {
        status = step(leadingSection, firstRecord);
        if (status != StatusOk) return status;
      }
      status = step(headerSection, firstRecord);
      if (status != StatusOk) return status;
    }
    // A header is at its boundary when its group starts with this record.
    for (std::uint32_t level = 1; level <= groupCount; ++level) {
      status = step(groupSections[level].header, boundaryFlag(level, openGroupCount));
      if (status != StatusOk) return status;
    }
  }
  openGroupCount = groupCount;

  status = step(detailSection, AtBoundary);
  if (status != StatusOk) return status;
  if (summarySkipped) return StatusOk;

  // A footer is at its boundary when its group ends with this record.
  openGroupCount = static_cast<std::uint16_t>(openGroupCount - levelsEnded);
  for (std::uint32_t level = groupCount; level >= 1; --level) {
    status = step(groupSections[level].footer, boundaryFlag(level, openGroupCount));
    if (status != StatusOk) return status;
  }

  if (recordMode) {
    for (const SectionInfo *section : {closingSection, footerSection, trailingSection}) {
      if (section == nullptr) continue;
      status = step(section, closingFlag);
      if (status != StatusOk) return status;
    }
  }
  if (lineHasText != 0) return putLineEnd(output_, settings_, line_);
  return StatusOk;
}

std::uint16_t ExportFormat::writeRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag) {
  // A record whose summary is skipped only announces its detail section:
  // the full walk does that.
  if (plan_.ready() && !skipsSummary(groupsEnded)) {
    return walkPlan(groupsEnded > groupCount ? groupCount : groupsEnded, closingFlag);
  }
  return walkRecord(groupsEnded, closingFlag);
}

std::uint16_t ExportFormat::processSection(const SectionInfo *section, std::uint16_t atBoundary) {
  if (job == nullptr || section == nullptr || section->display == nullptr) {
    return StatusNullPointer;
  }
  if (job->beginSection == nullptr || job->endSection == nullptr) return StatusNullPointer;
  job->beginSection(job->hostContext, section, atBoundary);
  const std::uint16_t status =
      section->display->visible != 0 ? processSectionObjects(section) : std::uint16_t{StatusOk};
  job->endSection(job->hostContext);
  return status;
}

std::uint16_t ExportFormat::processSectionObjects(const SectionInfo *section) {
  if (section->display->visible == 0) return StatusOk;
  if (section->objectCount != 0 && section->objects == nullptr) return StatusNullPointer;

  const bool isDetail = section->kind == DetailSection;
  const CellList *cells = nullptr;
  const bool gridPath = isDetail && report->mode == GridMode;
  if (gridPath) {
    const std::uint16_t status = hostcall::getCellList(job, &cells);
    if (status != StatusOk) return status;
    if (cells == nullptr) return StatusOk;  // no rows this time
  }

  // Under standard quoting the rows are lines of their own: a line that the
  // sections before them began ends first, and the sections after them
  // begin a new one.
  const bool rowsOwnLines = gridPath && gridLinesOwn() && cells->rowCount != 0;
  if (rowsOwnLines) {
    const std::uint16_t status = endOpenLine();
    if (status != StatusOk) return status;
  }

  std::uint16_t repetitions = 1;
  if (isDetail) {
    if (detailSection == nullptr || detailSection->area == nullptr) return StatusNullPointer;
    repetitions = detailSection->area->number;
  }

  for (std::uint32_t repetition = 0; repetition < repetitions; ++repetition) {
    if (gridPath) {
      // The grid is asked for once; each repetition writes its rows again.
      for (std::uint32_t index = 0; index < cells->rowCount; ++index) {
        const CellRow *row = cells->rows != nullptr ? cells->rows[index] : nullptr;
        if (row == nullptr || row->cells == nullptr) return StatusNullPointer;
        const std::uint16_t status = writeCellRow(row, cells->columnCount);
        if (status != StatusOk) return status;
      }
      continue;
    }
    // The report's records do not change during the job: each count and
    // array is read once per object.
    const std::uint32_t objectCount = section->objectCount;
    const ReportObject *const *objects = section->objects;
    for (std::uint32_t index = 0; index < objectCount; ++index) {
      const ReportObject *object = objects[index];
      if (object == nullptr) return StatusNullPointer;
      if (object->auxCount != 0 && object->auxItems == nullptr) return StatusNullPointer;
      const std::uint32_t fieldCount = object->fieldCount;
      const FieldItem *const *fields = object->fields;
      if (fieldCount != 0 && fields == nullptr) return StatusNullPointer;
      for (std::uint32_t field = 0; field < fieldCount; ++field) {
        const std::uint16_t status = writeField(fields[field]);
        if (status != StatusOk) return status;
      }
    }
  }
  if (rowsOwnLines) startLine();
  return StatusOk;
}

void ExportFormat::startLine() {
  lineHasText = 0;
  pendLineStart();
}

std::uint16_t ExportFormat::endOpenLine() {
  if (lineHasText != 0) {
    const std::uint16_t status = putLineEnd(output_, settings_, line_);
    if (status != StatusOk) return status;
  }
  startLine();
  return StatusOk;
}

std::uint16_t ExportFormat::writeCellRow(const CellRow *row, std::uint16_t columnCount) {
  pendLineStart();
  for (std::uint32_t column = 0; column < columnCount; ++column) {
    const CellItem *cell = row->cells[column];
    std::uint16_t status = StatusOk;
    if (cell == nullptr) {
      status = writeEmptyField();
    } else {
      const std::uint32_t reserved =
          static_cast<std::uint32_t>(cell->reserved1) | (std::uint32_t{cell->reserved2} << 16);
      status = writeCell(cell->field, reserved, cell->value);
    }
    if (status != StatusOk) return status;
  }
  return putLineEnd(output_, settings_, line_);
}

std::uint16_t ExportFormat::writeEmptyField() {
  ReadyValue empty({EmptyText, 0});
  return putField(output_, settings_, line_, emptyFieldRule_, empty);
}

}  // namespace sepfmt::engine
