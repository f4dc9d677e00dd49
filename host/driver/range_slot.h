// One range of a parallel export as a worker holds it: its records as
// read, then as a chunk to export (with the levels that end with each
// record), its own summaries, and what it made.
#pragma once

#include <exception>

#include "host/driver/range_supply.h"
#include "host/driver/record_chunk.h"

namespace sepfmt::host {

struct RangeSlot {
  explicit RangeSlot(const HostReport &report) : chunk(report), part(Summaries::part(report)) {
    read.records = &chunk.records;
  }
  RangeSlot(const RangeSlot &) = delete;
  RangeSlot &operator=(const RangeSlot &) = delete;

  // The record before the range's first one (a copy), if any.
  std::optional<Record> before;
  RangeRead read;
  RecordChunk chunk;
  // The range makes output: it has records to export, or the data ends
  // (or fails) in it with none before it.
  bool exports = false;
  // The export ends before this range (a failure before it): it makes
  // nothing, and this is never thrown unless nothing before it failed.
  std::exception_ptr endedBefore;
  unsigned long long firstNumber = 1;  // the data record number of its first record
  Summaries part;                      // of its records but the last
  bool inUse = false;                  // handed to a range not yet written
  unsigned owner = 0;                  // the worker whose slot it is
};

}  // namespace sepfmt::host
