// A source's records in ranges that are read apart: each on its own, in
// any order, several at once on threads of their own. Put together in
// index order they are the records the source gives when read whole.
#pragma once

#include <cstddef>
#include <memory>

#include "host/sources/record_source.h"

namespace sepfmt::host {

class RecordRanges {
 public:
  virtual ~RecordRanges() = default;
  // The ranges there are, at least two.
  virtual std::size_t count() const = 0;
  // The records of range `index` (from 0). Row numbers in its messages
  // count from `rowsBefore` + 1. Safe to call on several threads at once.
  virtual std::unique_ptr<RecordSource> range(std::size_t index, unsigned long long rowsBefore) = 0;
  // The records in the ranges before `index`; asked only to name the row
  // of a failure.
  virtual unsigned long long recordsBefore(std::size_t index) = 0;
};

}  // namespace sepfmt::host
