#include "host/driver/chunk_cutter.h"

#include "host/driver/group_keys.h"

namespace sepfmt::host {

ChunkCutter::ChunkCutter(const HostReport &report, RecordSource &source, std::size_t chunkRecords)
    : model_(report.model()),
      source_(source),
      chunkRecords_(chunkRecords == 0 ? 1 : chunkRecords),
      groupOrder_(report.model()),
      summaries_(report),
      // Every level starts with the first record.
      groupsStarting_(static_cast<std::uint16_t>(report.model().groups.size())),
      seed_(report) {}

bool ChunkCutter::readNext(RecordChunk &chunk) {
  try {
    return source_.next(next_);
  } catch (...) {
    chunk.failureAfter = std::current_exception();
    return false;
  }
}

void ChunkCutter::cut(RecordChunk &chunk) {
  chunk.count = 0;
  chunk.closing = false;
  chunk.failureAfter = nullptr;
  chunk.groupsStarting = groupsStarting_;
  chunk.before = std::move(before_);
  before_.reset();
  chunk.beforeGroupsStarting = beforeGroupsStarting_;
  chunk.seed = seed_;
  if (!started_) {
    started_ = true;
    haveCurrent_ = readNext(chunk);
    if (haveCurrent_) std::swap(current_, next_);
    ++number_;
  }
  while (haveCurrent_ && chunk.count < chunkRecords_ && !chunk.failureAfter) {
    // The whole job reads the record after this one, compares their group
    // keys and adds this one to the summaries before it processes it: a
    // failure in any of these ends the chunk before this record.
    const bool haveNext = readNext(chunk);
    if (!chunk.failureAfter) {
      try {
        takeCurrent(chunk, haveNext);
      } catch (...) {
        chunk.failureAfter = std::current_exception();
      }
    }
  }
  if (chunk.failureAfter) haveCurrent_ = false;
  if (!haveCurrent_) finished_ = true;
  chunk.progress = source_.progress();
}

void ChunkCutter::takeCurrent(RecordChunk &chunk, bool haveNext) {
  const std::uint16_t groupsEnded =
      groupsEndedBetween(model_.groups, current_, haveNext ? &next_ : nullptr);
  groupOrder_.check(current_, groupsStarting_, number_);
  if (chunk.count + 1 == chunkRecords_ && haveNext) {
    // The last record of this chunk is the one before the next chunk. (A
    // failure from here on ends the cutting: no next chunk uses them.)
    before_ = current_;
    beforeGroupsStarting_ = groupsStarting_;
    seed_ = summaries_;
  }
  summaries_.add({&current_, 1}, groupsStarting_);
  if (chunk.records.size() == chunk.count) chunk.records.emplace_back();
  if (chunk.groupsEnded.size() == chunk.count) chunk.groupsEnded.emplace_back();
  // Swapped in, so that the record's storage serves a later one.
  std::swap(chunk.records[chunk.count], current_);
  chunk.groupsEnded[chunk.count] = groupsEnded;
  ++chunk.count;
  groupsStarting_ = groupsEnded;
  std::swap(current_, next_);
  haveCurrent_ = haveNext;
  ++number_;
  if (!haveNext) chunk.closing = true;
}

}  // namespace sepfmt::host
