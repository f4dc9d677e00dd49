// Running summaries of one column (or a count of records): sum, count,
// minimum or maximum of the values added since the last reset. Nothing
// (an empty field) is left out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/driver/host_report.h"
#include "host/report/record_source.h"

namespace sepfmt::host {

class Accumulator {
 public:
  explicit Accumulator(const Summary &summary) : summary_(summary) {}

  void reset();
  void add(const Record &record);
  // Sum and count start at 0; minimum and maximum of no values are nothing.
  Value result() const;
  const Summary &summary() const { return summary_; }

 private:
  Summary summary_;
  Decimal sum_;
  std::int64_t count_ = 0;
  Value extreme_;
};

// The summaries of a report's summary fields as they stand after the
// records added so far: what a field of the next record answers from.
class Summaries {
 public:
  explicit Summaries(const HostReport &report);

  // Adds a report record (one data record, or the records of a grid).
  // `groupsStarting` is the number of innermost levels whose group begins
  // with it; their group summaries start again first.
  void add(std::span<const Record> records, std::uint16_t groupsStarting);
  // The result of the summary field at `fieldIndex` (a summary field).
  Value result(std::size_t fieldIndex) const {
    return accumulators_[accumulatorOf_[fieldIndex]].result();
  }
  bool empty() const { return accumulators_.empty(); }

 private:
  std::size_t groupCount_;
  std::vector<Accumulator> accumulators_;   // one per summary field
  std::vector<std::size_t> accumulatorOf_;  // per field: its accumulator, or NoColumn
};

}  // namespace sepfmt::host
