// Cuts the data records of a record-mode job into chunks, in order, and
// gives each what the whole job would know at its start: the group levels
// that begin with its first record, the record before it, the summaries of
// the records before that, and whether its last record ends the data. It
// reads one record ahead, as the whole job does, for the levels that end
// with a record, and checks the group order as the job goes.
#pragma once

#include "host/driver/group_order_warning.h"
#include "host/driver/record_chunk.h"

namespace sepfmt::host {

class ChunkCutter {
 public:
  ChunkCutter(const HostReport &report, RecordSource &source, std::size_t chunkRecords);

  // Fills `chunk` with the next records; the first chunk is cut even when
  // there are none. A failure of the source, of the group keys' comparison
  // or of the summaries ends the chunk before the record at which the
  // whole job would fail, and is kept in it: it goes out in record order.
  void cut(RecordChunk &chunk);
  // Every record is in a chunk cut.
  bool finished() const { return finished_; }
  const GroupOrderWarning &groupOrder() const { return groupOrder_; }

 private:
  // The next record into next_; a failure is kept in `chunk`.
  bool readNext(RecordChunk &chunk);
  // current_ into `chunk`, with the levels that end with it; throws as
  // the whole job would before processing it.
  void takeCurrent(RecordChunk &chunk, bool haveNext);

  const ReportModel &model_;
  RecordSource &source_;
  std::size_t chunkRecords_;
  GroupOrderWarning groupOrder_;
  Summaries summaries_;  // after the records cut so far
  Record current_;       // read, not yet cut
  Record next_;
  bool haveCurrent_ = false;
  bool started_ = false;
  bool finished_ = false;
  unsigned long long number_ = 0;  // of current_, from 1
  std::uint16_t groupsStarting_;   // with current_
  // For the chunk after the one being cut.
  std::optional<Record> before_;
  std::uint16_t beforeGroupsStarting_ = 0;
  Summaries seed_;
};

}  // namespace sepfmt::host
