// Running summaries of one column (or a count of records): sum, count,
// minimum or maximum of the values added since the last reset. Nothing
// (an empty field) is left out.
//
// A part's summaries are those of a run of records on their own, to be put
// after the summaries of the records before them: whether a reset came in
// the run, and what came after the last one. A part's sum never fails: it
// is kept as consecutive sums that each fit, so that putting it after
// another sum adds them in record order and fails where a sum of the
// records one by one would leave the range of a number (or later, never
// sooner).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/driver/host_report.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

class Accumulator {
 public:
  explicit Accumulator(const Summary &summary, bool part = false)
      : summary_(summary), part_(part) {}

  void reset();
  void add(const Record &record);
  // `later`, a part's accumulator, after this one. Throws when the sum
  // leaves the range of a number.
  void append(const Accumulator &later);
  // Sum and count start at 0; minimum and maximum of no values are nothing.
  Value result() const;
  const Summary &summary() const { return summary_; }

 private:
  Summary summary_;
  bool part_ = false;
  bool resetSeen_ = false;     // a part's: a reset came in it
  std::vector<Decimal> sums_;  // a part's: earlier consecutive sums, before sum_
  Decimal sum_;
  std::int64_t count_ = 0;
  Value extreme_;
};

// The summaries of a report's summary fields as they stand after the
// records added so far: what a field of the next record answers from.
class Summaries {
 public:
  explicit Summaries(const HostReport &report) : Summaries(report, false) {}
  // The summaries of a part: see Accumulator.
  static Summaries part(const HostReport &report) { return Summaries(report, true); }

  // Adds a report record (one data record, or the records of a grid).
  // `groupsStarting` is the number of innermost levels whose group begins
  // with it; their group summaries start again first.
  void add(std::span<const Record> records, std::uint16_t groupsStarting);
  // The result of the summary field at `fieldIndex` (a summary field).
  Value result(std::size_t fieldIndex) const {
    return accumulators_[accumulatorOf_[fieldIndex]].result();
  }
  bool empty() const { return accumulators_.empty(); }
  // The summaries of `later`, a part of the same report, after these.
  // Throws when a sum leaves the range of a number.
  void append(const Summaries &later);

 private:
  Summaries(const HostReport &report, bool part);

  std::size_t groupCount_;
  std::vector<Accumulator> accumulators_;   // one per summary field
  std::vector<std::size_t> accumulatorOf_;  // per field: its accumulator, or NoColumn
};

}  // namespace sepfmt::host
