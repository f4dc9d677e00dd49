// A running summary of one column (or a count of records): sum, count,
// minimum or maximum of the values added since the last reset. Nothing
// (an empty field) is left out.
#pragma once

#include <cstdint>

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

}  // namespace sepfmt::host
