/*
 * Answers the plug-in's callbacks straight from the synthetic table. The constructor builds the
 * structures handed out later, so a callback only finds the column, points at a text and returns a
 * status. The row set before each record selects what is answered; for a grid it is the first row,
 * to which each cell's value adds its own row offset. A write that does not fit and a grid row
 * past the table both come back as BufferFullStatus.
 */
#include "bench/lean_job_services.h"

namespace sepfmt::bench {
namespace {

constexpr int ColumnBits = 3;  // eight columns
// A cell's value keeps its row above these three bits, and a running index has that form only
// while a row holds exactly eight cells: cell 13 is row 1, column 5, and 13 is (1 << 3) | 5.
static_assert(ColumnCount == 1u << ColumnBits);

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
  host::JobServicesAdapter::fill(services_, *this, capabilities);
  for (FormattedText &answer : answers_) answer.size = sizeof answer;

  // Sized in full before any address is taken, since a later resize could move the cells and leave
  // cellPointers_ dangling. With rowsPerRecord 0 the grid stays empty.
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
    // cellPointers_ has stopped growing by now, so addresses inside it stay valid; row 2 starts at
    // its entry 16.
    rows_[row].cells = cellPointers_.data() + row * ColumnCount;
    rowPointers_.push_back(&rows_[row]);
  }
  cellList_.size = sizeof cellList_;
  cellList_.rowCount = rowsPerRecord;
  cellList_.columnCount = ColumnCount;
  cellList_.rows = rowPointers_.data();
}

// The callbacks are inline: the record is their only caller, so each body
// is compiled into the function the plug-in calls.
inline std::uint16_t LeanJobServices::getReportText(const FieldItem *field,
                                                    const FormattedText **textOut,
                                                    std::uint16_t *) noexcept {
  const std::size_t column = columnOf(field);
  answers_[column].text = table_.text(row_, column);
  *textOut = &answers_[column];
  return StatusOk;
}

inline std::uint16_t LeanJobServices::getFieldValue(const FieldItem *field,
                                                    std::uintptr_t *valueOut,
                                                    std::uint16_t *) noexcept {
  *valueOut = reinterpret_cast<std::uintptr_t>(table_.text(row_, columnOf(field)));
  return StatusOk;
}

inline std::uint16_t LeanJobServices::formatValue(const FieldItem *field, const void *spec,
                                                  std::uint16_t, std::uintptr_t value,
                                                  const FormattedText **textOut) noexcept {
  const std::size_t column = columnOf(field);
  const char *text = nullptr;
  if (spec == field->formatSpec) {
    // A grid cell: its value names its row within the grid and its column.
    const std::size_t row = row_ + (value >> ColumnBits);
    // Checked before the table is read, because text() indexes without a bounds check; textOut is
    // not set in this case.
    if (row >= table_.rowCount()) return BufferFullStatus;
    text = table_.text(row, column);
  } else {
    text = reinterpret_cast<const char *>(value);
  }
  answers_[column].text = text;
  *textOut = &answers_[column];
  return StatusOk;
}

inline std::uint16_t LeanJobServices::getCellList(const CellList **listOut) noexcept {
  *listOut = &cellList_;
  return StatusOk;
}

inline std::uint16_t LeanJobServices::writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                                                  const void *data) noexcept {
  if (!output_.hasRoom(length)) return BufferFullStatus;
  // The count first: nothing is then kept across the copy.
  *writtenOut = static_cast<std::uint16_t>(length);
  output_.store(data, length);
  return StatusOk;
}

}  // namespace sepfmt::bench
