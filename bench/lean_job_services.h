// A JobServices for measuring the plug-in: every callback answers from the
// synthetic table in a few instructions and records nothing. A field's column
// sits in the first reserved byte of its FieldItem (bytes the plug-in never
// reads), the current row is set before each record, and writeOutput copies
// into a reused buffer.
//
// Record mode: getReportText answers the current row's text of the column;
// getFieldValue answers the text's address as the value reference, and
// formatValue answers that text again, so both paths write the same bytes.
// Grid mode: getCellList answers a grid of the next `rowsPerRecord` rows of
// the table, each cell's value the (row in grid, column) pair. The record
// asks for joined writes or for nothing, as the benchmark says.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/output_buffer.h"
#include "bench/synthetic_table.h"
#include "host/core/job_services_adapter.h"
#include "sepfmt/rpx.h"

namespace sepfmt::bench {

// Marks a FieldItem with its column of the table.
void setFieldColumn(FieldItem &field, std::size_t column);

class LeanJobServices {
 public:
  // Status of a write that does not fit the buffer, or of a grid asked for
  // past the end of the table: a host failure the plug-in hands back.
  static constexpr std::uint16_t BufferFullStatus = 0x0B0F;

  // `fields` are the eight FieldItems of the report in column order; grid
  // cells refer to them. `capabilities` is what the record asks for.
  LeanJobServices(const SyntheticTable &table, OutputBuffer &output,
                  const std::vector<const FieldItem *> &fields, std::uint16_t rowsPerRecord,
                  std::uint32_t capabilities);
  LeanJobServices(const LeanJobServices &) = delete;
  LeanJobServices &operator=(const LeanJobServices &) = delete;

  const JobServices *services() const { return &services_; }
  // The row the next record's fields answer from (grid: its first row).
  void setRow(std::size_t row) { row_ = row; }

 private:
  // The callbacks of the record (JobServicesAdapter); none can fail but by
  // its status.
  friend struct host::JobServicesAdapter;
  std::uint16_t beginSection(const SectionInfo *, std::uint16_t) noexcept { return StatusOk; }
  std::uint16_t endSection() noexcept { return StatusOk; }
  std::uint16_t getReportText(const FieldItem *field, const FormattedText **textOut,
                              std::uint16_t *) noexcept;
  std::uint16_t getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                              std::uint16_t *) noexcept;
  std::uint16_t formatValue(const FieldItem *field, const void *spec, std::uint16_t,
                            std::uintptr_t value, const FormattedText **textOut) noexcept;
  std::uint16_t getCellList(const CellList **listOut) noexcept;
  std::uint16_t writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                            const void *data) noexcept;

  const SyntheticTable &table_;
  OutputBuffer &output_;
  std::size_t row_ = 0;
  JobServices services_{};
  // One answer per column: a record asks for each column once, so the
  // answer stays valid until the writer that asked for it returns.
  FormattedText answers_[ColumnCount]{};
  // The grid of one record, made once; only the first row changes.
  std::vector<CellItem> cells_;
  std::vector<const CellItem *> cellPointers_;
  std::vector<CellRow> rows_;
  std::vector<const CellRow *> rowPointers_;
  CellList cellList_{};
};

}  // namespace sepfmt::bench
