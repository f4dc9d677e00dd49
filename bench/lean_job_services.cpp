#include "bench/lean_job_services.h"

namespace sepfmt::bench {
namespace {

constexpr int ColumnBits = 3;  // eight columns
static_assert(ColumnCount == 1u << ColumnBits);

LeanJobServices &self(void *context) {
  return *static_cast<LeanJobServices *>(context);
}

std::size_t columnOf(const FieldItem *field) {
  return field->reserved0[0];
}

}  // namespace

void setFieldColumn(FieldItem &field, std::size_t column) {
  field.reserved0[0] = static_cast<std::uint8_t>(column);
}

LeanJobServices::LeanJobServices(const SyntheticTable &table, OutputBuffer &output,
                                 const std::vector<const FieldItem *> &fields,
                                 std::uint16_t rowsPerRecord, std::uint32_t capabilities)
    : table_(table), output_(output) {
  services_.size = sizeof services_;
  services_.hostContext = this;
  services_.beginSection = onBeginSection;
  services_.endSection = onEndSection;
  services_.getReportText = onGetReportText;
  services_.getFieldValue = onGetFieldValue;
  services_.formatValue = onFormatValue;
  services_.getCellList = onGetCellList;
  services_.writeOutput = onWriteOutput;
  services_.capabilities = capabilities;
  for (FormattedText &answer : answers_) answer.size = sizeof answer;

  cells_.resize(std::size_t{rowsPerRecord} * ColumnCount);
  for (std::size_t index = 0; index < cells_.size(); ++index) {
    CellItem &cell = cells_[index];
    cell.size = sizeof cell;
    cell.field = fields[index % ColumnCount];
    cell.value = index;  // (row in grid << ColumnBits) | column
    cellPointers_.push_back(&cell);
  }
  rows_.resize(rowsPerRecord);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    rows_[row].size = sizeof(CellRow);
    rows_[row].cells = cellPointers_.data() + row * ColumnCount;
    rowPointers_.push_back(&rows_[row]);
  }
  cellList_.size = sizeof cellList_;
  cellList_.rowCount = rowsPerRecord;
  cellList_.columnCount = ColumnCount;
  cellList_.rows = rowPointers_.data();
}

std::uint16_t LeanJobServices::onBeginSection(void *, const SectionInfo *, std::uint16_t) {
  return StatusOk;
}

std::uint16_t LeanJobServices::onEndSection(void *) {
  return StatusOk;
}

std::uint16_t LeanJobServices::onGetReportText(void *context, const FieldItem *field,
                                               const FormattedText **textOut, std::uint16_t *) {
  LeanJobServices &host = self(context);
  const std::size_t column = columnOf(field);
  host.answers_[column].text = host.table_.text(host.row_, column);
  *textOut = &host.answers_[column];
  return StatusOk;
}

std::uint16_t LeanJobServices::onGetFieldValue(void *context, const FieldItem *field,
                                               std::uintptr_t *valueOut, std::uint16_t *) {
  const LeanJobServices &host = self(context);
  *valueOut = reinterpret_cast<std::uintptr_t>(host.table_.text(host.row_, columnOf(field)));
  return StatusOk;
}

std::uint16_t LeanJobServices::onFormatValue(void *context, const FieldItem *field,
                                             const void *spec, std::uint16_t, std::uintptr_t value,
                                             const FormattedText **textOut) {
  LeanJobServices &host = self(context);
  const std::size_t column = columnOf(field);
  const char *text = nullptr;
  if (spec == field->formatSpec) {
    // A grid cell: its value names its row within the grid and its column.
    const std::size_t row = host.row_ + (value >> ColumnBits);
    if (row >= host.table_.rowCount()) return BufferFullStatus;
    text = host.table_.text(row, column);
  } else {
    text = reinterpret_cast<const char *>(value);
  }
  host.answers_[column].text = text;
  *textOut = &host.answers_[column];
  return StatusOk;
}

std::uint16_t LeanJobServices::onGetCellList(void *context, const CellList **listOut) {
  *listOut = &self(context).cellList_;
  return StatusOk;
}

std::uint16_t LeanJobServices::onWriteOutput(void *context, std::uint32_t length,
                                             std::uint16_t *writtenOut, const void *data) {
  OutputBuffer &output = self(context).output_;
  if (!output.hasRoom(length)) return BufferFullStatus;
  // The count first: nothing is then kept across the copy.
  *writtenOut = static_cast<std::uint16_t>(length);
  output.store(data, length);
  return StatusOk;
}

}  // namespace sepfmt::bench
