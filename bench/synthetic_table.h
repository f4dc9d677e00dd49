// The benchmark's table: a fixed number of rows of eight fields, three quoted
// texts, three numbers, a date and a short code, as a report shows them.
// Every text lives in one arena, NUL-terminated, so a host can hand out
// pointers into it and a writer can read it without any look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sepfmt::bench {

inline constexpr std::size_t ColumnCount = 8;

struct ColumnInfo {
  const char *name;      // as the CSV data file's header names it
  std::uint16_t kind;    // the value kind a host gives the field
  const char *hostKind;  // the kind in a sepfmt-export report file, as JSON
};

// name, city, product (texts), quantity (whole number), price (decimal),
// amount (currency), date, code.
extern const std::array<ColumnInfo, ColumnCount> Columns;

class SyntheticTable {
 public:
  // The same rows for the same count, on every run.
  explicit SyntheticTable(std::size_t rowCount);

  std::size_t rowCount() const { return rowCount_; }
  std::size_t fieldCount() const { return rowCount_ * ColumnCount; }
  // The field's text as the report shows it (numbers with thousands commas).
  const char *text(std::size_t row, std::size_t column) const {
    return arena_.data() + offsets_[row * ColumnCount + column];
  }
  // Bytes of all texts, without their NULs.
  std::size_t textBytes() const { return arena_.size() - offsets_.size(); }
  // The same value as a data file holds it: numbers without grouping.
  std::string rawText(std::size_t row, std::size_t column) const;

 private:
  std::size_t rowCount_;
  std::vector<char> arena_;
  std::vector<std::uint32_t> offsets_;
};

// The table as a CSV data file with a header line, the numbers raw.
void writeDataFile(const SyntheticTable &table, const std::string &path);
// A sepfmt-export report file over that data file: an empty header, a
// detail of the eight columns and an empty footer.
void writeReportFile(const std::string &path, const std::string &dataFileName);

}  // namespace sepfmt::bench
