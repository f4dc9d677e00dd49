/*
 * Reads another source's records ahead on a separate thread, into a ring of batches that the
 * caller empties through next(). Both sides go round the ring in the same order, so the records
 * keep theirs. filledCount_, guarded by mutex_, counts the filled batches, including the one the
 * caller is still reading. The first next() starts the thread; if none can be had, the caller
 * fills a batch itself. The end or a failure travels in the last batch, behind the records read
 * before it.
 */
#include "host/sources/read_ahead_source.h"

#include <system_error>
#include <utility>

#include "host/core/thread_signals.h"

namespace sepfmt::host {

ReadAheadSource::ReadAheadSource(std::unique_ptr<RecordSource> source)
    : source_(std::move(source)) {}

ReadAheadSource::~ReadAheadSource() {
  if (!reader_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that the reader cannot miss the wake-up between testing its condition
    // and going to sleep. The join still waits for a source_->next() under way.
    stopping_ = true;
  }
  emptied_.notify_one();
  reader_.join();
}

void ReadAheadSource::start() {
  started_ = true;
  // The reader takes no signal: they go to the caller's thread, which
  // removes a temporary output file and blocks them around its rename.
  const SignalsHeldForNewThreads held;
  try {
    reader_ = std::thread(&ReadAheadSource::read, this);
  } catch (const std::system_error &) {
    readsInline_ = true;  // no thread to be had: the same records, read by the caller
  }
}

void ReadAheadSource::read() {
  for (std::size_t index = 0;; index = (index + 1) % ReadAheadBatches) {
    {
      std::unique_lock lock(mutex_);
      if (filledCount_ == ReadAheadBatches) {
        readerWaits_ = true;
        // Once the ring is full, the reader sleeps until it has drained to ReadAheadRefillAt,
        // instead of waking for each batch freed.
        emptied_.wait(lock, [this] { return stopping_ || filledCount_ <= ReadAheadRefillAt; });
        readerWaits_ = false;
      }
      if (stopping_) return;
    }
    Batch &batch = batches_[index];
    // Filled without the lock: the caller does not touch this batch until filledCount_ counts it.
    fill(batch);
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      ++filledCount_;
      wake = callerWaits_;
    }
    if (wake) filled_.notify_one();
    if (batch.last) return;
  }
}

void ReadAheadSource::fill(Batch &batch) {
  batch.last = false;
  batch.failure = nullptr;
  std::size_t count = 0;
  try {
    batch.records.resize(ReadAheadBatchRecords);
    batch.progress.resize(ReadAheadBatchRecords);
    for (; count < ReadAheadBatchRecords; ++count) {
      // A caller that stopped reading takes no more records.
      if (stopping_.load(std::memory_order_relaxed)) {
        batch.last = true;
        break;
      }
      if (!source_->next(batch.records[count])) {
        batch.last = true;
        batch.endProgress = source_->progress();
        break;
      }
      // Kept per record, because the source is already ahead of the record the caller gets.
      batch.progress[count] = source_->progress();
    }
  } catch (...) {
    batch.failure = std::current_exception();
    batch.last = true;
  }
  batch.count = count;
}

void ReadAheadSource::takeBatch() {
  if (readsInline_) {
    current_ = &batches_[0];
    fill(*current_);
    position_ = 0;
    return;
  }
  std::unique_lock lock(mutex_);
  if (current_ != nullptr) {
    // The previous batch is released only now, since next() was still swapping records out of it.
    --filledCount_;
    if (readerWaits_ && filledCount_ == ReadAheadRefillAt) emptied_.notify_one();
  }
  if (filledCount_ == 0) {
    callerWaits_ = true;
    filled_.wait(lock, [this] { return filledCount_ > 0; });
    callerWaits_ = false;
  }
  current_ = &batches_[nextBatch_];
  nextBatch_ = (nextBatch_ + 1) % ReadAheadBatches;
  position_ = 0;
}

bool ReadAheadSource::next(Record &record) {
  if (!started_) start();
  // A loop, because a batch can be empty when the source ends exactly at a batch's boundary.
  while (current_ == nullptr || position_ == current_->count) {
    // The last batch stays current, so further calls give the same end or failure again.
    if (current_ != nullptr && current_->last) {
      if (current_->failure) std::rethrow_exception(current_->failure);
      progress_ = current_->endProgress;
      return false;
    }
    takeBatch();
  }
  // The swap leaves the caller's old record in the batch, where a later fill can reuse its
  // storage.
  std::swap(record, current_->records[position_]);
  progress_ = current_->progress[position_];
  ++position_;
  return true;
}

}  // namespace sepfmt::host
