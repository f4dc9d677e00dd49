// A run of consecutive data records of a record-mode job, with what a
// worker needs to export them as the whole job would, and what it made.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "host/driver/job_listeners.h"
#include "host/driver/summary.h"
#include "host/output/memory_sink.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

struct RecordChunk {
  explicit RecordChunk(const HostReport &report) : seed(report) {}

  // What the worker is given.
  std::vector<Record> records;             // the first `count`; storage kept for the next use
  std::vector<std::uint16_t> groupsEnded;  // per record: the levels that end with it
  std::size_t count = 0;
  std::uint16_t groupsStarting = 0;  // the levels that begin with the first record
  bool closing = false;              // the last record is the data's last
  // The record before the chunk, when there is one (the levels that end
  // with it are those that begin with the chunk), and the summaries as the
  // records before it left them.
  std::optional<Record> before;
  std::uint16_t beforeGroupsStarting = 0;
  Summaries seed;
  // The whole job fails after the chunk's records (the source, a group
  // key or a summary failed at the next one): thrown after them.
  std::exception_ptr failureAfter;
  double progress = 0;  // the source's, after the chunk's records

  std::span<const Record> record(std::size_t index) const { return {&records[index], 1}; }

  // What the worker made.
  MemorySink output;
  std::exception_ptr failure;  // the job's, after the output made before it
  NumberNotes numberNotes;
};

}  // namespace sepfmt::host
