// The grid of a grid report's record: a header row (the corner text and one
// cell per column value), one row per row value with the summary of each
// row and column (an empty cell where no record falls), and with a total
// label a total column and a total row.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "host/driver/host_report.h"
#include "host/driver/value_store.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

class CrossTab {
 public:
  explicit CrossTab(const HostReport &report) : report_(report) {}
  CrossTab(const CrossTab &) = delete;
  CrossTab &operator=(const CrossTab &) = delete;

  // Builds the grid of `records`; the cells' values go into `values`.
  // Throws HostError(ErrorKind::Report) for a grid larger than 65535 rows
  // or columns.
  void build(std::span<const Record> records, ValueStore &values);
  const CellList *list() const { return &list_; }

 private:
  void addCell(std::vector<const CellItem *> &row, CellRole role, std::uintptr_t value);

  const HostReport &report_;
  std::deque<CellItem> items_;
  std::deque<std::vector<const CellItem *>> cells_;
  std::deque<CellRow> rows_;
  std::vector<const CellRow *> rowPointers_;
  CellList list_{};
};

}  // namespace sepfmt::host
