#include "host/driver/range_pass.h"

#include "host/driver/grouped_records.h"

namespace sepfmt::host {

namespace {

// The record before the range, the range's records (swapped out: the pass
// swaps them back), then the record after it.
class RangeRecords : public RecordSource {
 public:
  RangeRecords(RangeSlot &slot, const RecordAfter &after) : slot_(slot), after_(after) {
    if (slot.before) before_ = *slot.before;
  }

  bool next(Record &record) override {
    if (!beforeGiven_) {
      beforeGiven_ = true;
      if (slot_.before) {
        std::swap(record, before_);
        return true;
      }
    }
    const RangeRead &read = slot_.read;
    if (position_ < read.count) {
      std::swap(record, (*read.records)[position_++]);
      return true;
    }
    if (read.failure) std::rethrow_exception(read.failure);
    if (read.end) return false;
    return after_(record);
  }
  double progress() const override { return slot_.read.progress; }

 private:
  RangeSlot &slot_;
  const RecordAfter &after_;
  Record before_;
  bool beforeGiven_ = false;
  std::size_t position_ = 0;
};

}  // namespace

void findGroupBoundaries(const ReportModel &model, RangeSlot &slot, const RecordAfter &after) {
  RecordChunk &chunk = slot.chunk;
  chunk.count = 0;
  chunk.closing = false;
  chunk.failureAfter = nullptr;
  // Every level starts with the first record of the data.
  chunk.groupsStarting = static_cast<std::uint16_t>(model.groups.size());
  slot.exports = false;
  slot.endedBefore = nullptr;
  const std::size_t count = slot.read.count;
  if (chunk.groupsEnded.size() < count) chunk.groupsEnded.resize(count);

  RangeRecords records(slot, after);
  std::vector<Record> batch;
  std::uint16_t groupsEnded = 0;
  std::optional<GroupedRecordReader> reader;
  try {
    reader.emplace(model, records);
    if (slot.before) {
      // The levels that end with the record before are those that begin
      // with the first: a failure here is the range before's.
      reader->next(batch, groupsEnded);
      chunk.groupsStarting = groupsEnded;
    }
  } catch (const RangeDropped &) {
    throw;
  } catch (...) {
    if (slot.before) {
      slot.endedBefore = std::current_exception();
    } else {
      // The data fails at its first record: the job starts, and fails.
      chunk.failureAfter = std::current_exception();
      slot.exports = true;
    }
    return;
  }
  while (chunk.count < count) {
    try {
      if (!reader->next(batch, groupsEnded)) break;
    } catch (const RangeDropped &) {
      throw;
    } catch (...) {
      chunk.failureAfter = std::current_exception();
      break;
    }
    std::swap(batch[0], chunk.records[chunk.count]);
    chunk.groupsEnded[chunk.count] = groupsEnded;
    ++chunk.count;
  }
  if (!chunk.failureAfter && chunk.count > 0) chunk.closing = reader->atEnd();
  // A range with no record makes output only where the data ends, or
  // fails, with no record before it: the job of no records.
  slot.exports = chunk.count > 0 || (!slot.before && (chunk.failureAfter || reader->atEnd()));
}

void summarizeRange(const HostReport &report, RangeSlot &slot) {
  slot.part = Summaries::part(report);
  const RecordChunk &chunk = slot.chunk;
  std::uint16_t groupsStarting = chunk.groupsStarting;
  for (std::size_t index = 0; index + 1 < chunk.count; ++index) {
    slot.part.add(chunk.record(index), groupsStarting);
    groupsStarting = chunk.groupsEnded[index];
  }
}

}  // namespace sepfmt::host
