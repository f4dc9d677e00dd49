/*
 * Turns a batch of records into a two-way grid of cell records that are read through pointers. A
 * first pass finds the row and column place of the records, a second feeds them to the
 * accumulators of their cell, row, column and the whole grid. The results go into the caller's
 * value store and the cells are laid out row by row; only then are the row records and the list
 * pointed at them. The list leads into storage of this object that the next build clears, so it
 * holds only until then.
 */
#include "host/driver/cross_tab.h"

#include <limits>
#include <map>
#include <optional>

#include "host/core/host_error.h"
#include "host/driver/summary.h"

namespace sepfmt::host {

namespace {

// Distinct values in order of first appearance.
class KeyOrder {
 public:
  // Keys are compared by canonical text, and the first value seen with a text stands for it in the
  // heading. Keys B, A, B give the indexes 0, 1, 0.
  std::size_t indexOf(const Value &value) {
    const std::string key = canonicalText(value);
    const auto found = index_.find(key);
    if (found != index_.end()) return found->second;
    index_.emplace(key, values_.size());
    values_.push_back(value);
    return values_.size() - 1;
  }
  const std::vector<Value> &values() const { return values_; }

 private:
  std::map<std::string, std::size_t> index_;
  std::vector<Value> values_;
};

constexpr std::size_t MaxGridExtent = std::numeric_limits<std::uint16_t>::max();

}  // namespace

void CrossTab::addCell(std::vector<const CellItem *> &row, CellRole role, std::uintptr_t value) {
  // The deque keeps earlier items in place as it grows, so the pointers already put into rows stay
  // valid; a vector would move them.
  CellItem &item = items_.emplace_back();
  item.size = sizeof item;
  item.field = report_.cellField(role).item;
  item.value = value;
  row.push_back(&item);
}

void CrossTab::build(std::span<const Record> records, ValueStore &values) {
  items_.clear();
  cells_.clear();
  rows_.clear();
  rowPointers_.clear();

  const GridModel &grid = *report_.model().grid;
  KeyOrder rowKeys;
  KeyOrder columnKeys;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  places.reserve(records.size());
  for (const Record &record : records) {
    places.emplace_back(rowKeys.indexOf(record[grid.rowColumn]),
                        columnKeys.indexOf(record[grid.columnColumn]));
  }
  const std::size_t rowCount = rowKeys.values().size();
  const std::size_t columnCount = columnKeys.values().size();
  const bool totals = grid.totalLabel.has_value();

  // Row by row in one vector: with 4 columns, row 1 and column 2 is slot 1 * 4 + 2 = 6. A slot
  // stays without an accumulator until a record falls there, which keeps an empty cell apart from
  // a summary.
  std::vector<std::optional<Accumulator>> cells(rowCount * columnCount);
  std::vector<Accumulator> rowTotals(rowCount, Accumulator(grid.cell.summary));
  std::vector<Accumulator> columnTotals(columnCount, Accumulator(grid.cell.summary));
  Accumulator grandTotal(grid.cell.summary);
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto &cell = cells[places[i].first * columnCount + places[i].second];
    if (!cell) cell.emplace(grid.cell.summary);
    cell->add(records[i]);
    // Totals take the records themselves, not finished cells, so a row's maximum is the largest of
    // its records and not a sum of maxima.
    rowTotals[places[i].first].add(records[i]);
    columnTotals[places[i].second].add(records[i]);
    grandTotal.add(records[i]);
  }

  const std::size_t width = 1 + columnCount + (totals ? 1 : 0);
  const std::size_t height = 1 + rowCount + (totals ? 1 : 0);
  // Heading and totals count too: with a total label 65533 row keys just fit, 65534 do not. Past
  // this check the casts to 16 bits below lose nothing.
  if (width > MaxGridExtent || height > MaxGridExtent)
    fail(ErrorKind::Report,
         report_.model().path + ": the grid has more than 65535 rows or columns");

  auto newRow = [this]() -> std::vector<const CellItem *> & { return cells_.emplace_back(); };
  std::vector<const CellItem *> &heading = newRow();
  addCell(heading, CellRole::Corner, values.add(grid.corner));
  for (const Value &key : columnKeys.values())
    addCell(heading, CellRole::ColumnKey, values.add(key));
  if (totals) addCell(heading, CellRole::TotalLabel, values.add(*grid.totalLabel));

  for (std::size_t r = 0; r < rowCount; ++r) {
    std::vector<const CellItem *> &row = newRow();
    addCell(row, CellRole::RowKey, values.add(rowKeys.values()[r]));
    for (std::size_t c = 0; c < columnCount; ++c) {
      const auto &cell = cells[r * columnCount + c];
      if (cell) {
        addCell(row, CellRole::Value, values.add(cell->result()));
      } else {
        row.push_back(nullptr);  // no record for this row and column: an empty cell
      }
    }
    if (totals) addCell(row, CellRole::Value, values.add(rowTotals[r].result()));
  }
  if (totals) {
    std::vector<const CellItem *> &row = newRow();
    addCell(row, CellRole::TotalLabel, values.add(*grid.totalLabel));
    for (const Accumulator &total : columnTotals)
      addCell(row, CellRole::Value, values.add(total.result()));
    addCell(row, CellRole::Value, values.add(grandTotal.result()));
  }

  // Row records are made only when every row is complete, since a row's vector may move its cells
  // while it grows. The same holds for the pointer to rowPointers_, taken after its last entry.
  for (const std::vector<const CellItem *> &cellsOfRow : cells_) {
    CellRow &row = rows_.emplace_back();
    row.size = sizeof row;
    row.cells = cellsOfRow.data();
    rowPointers_.push_back(&row);
  }
  list_ = CellList{};
  list_.size = sizeof list_;
  list_.rowCount = static_cast<std::uint16_t>(height);
  list_.columnCount = static_cast<std::uint16_t>(width);
  list_.rows = rowPointers_.data();
}

}  // namespace sepfmt::host
