// The records of another source, read on a thread of its own while the
// caller exports the ones before them. They come in batches through a
// queue of a few, so memory stays flat however long the data is. The
// caller sees what it would see reading the source itself: the same
// records in the same order, and a failure (the first one, with its own
// exception) only after every record read before it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// Records per batch, and batches that the reader may fill ahead. A reader
// that finds them all filled waits until half of them are free again, so
// that it is woken once for every few batches (a wake-up costs the caller
// a system call).
inline constexpr std::size_t ReadAheadBatchRecords = 512;
inline constexpr std::size_t ReadAheadBatches = 8;
inline constexpr std::size_t ReadAheadRefillAt = ReadAheadBatches / 2;

// What the reader writes and what the caller writes lie in cache lines of
// their own, or every record would move a line between the two cores.
inline constexpr std::size_t CacheLineBytes = 64;

class ReadAheadSource : public RecordSource {
 public:
  // The reader starts at the first next(). Until the source is destroyed,
  // only the reader uses `source`.
  explicit ReadAheadSource(std::unique_ptr<RecordSource> source);
  // Stops the reader (after the record it may be reading) and waits for it.
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource &) = delete;
  ReadAheadSource &operator=(const ReadAheadSource &) = delete;

  // The next record, swapped into `record` (whose storage goes back to the
  // reader); rethrows the source's failure in its place.
  bool next(Record &record) override;
  // The source's progress as of the record handed out last.
  double progress() const override { return progress_; }

 private:
  struct alignas(CacheLineBytes) Batch {
    std::vector<Record> records;  // the first `count` are read; storage kept
    std::vector<double> progress;
    std::size_t count = 0;
    bool last = false;  // the source ended, or failed, after these
    std::exception_ptr failure;
    double endProgress = 0;  // the source's progress after its last record
  };

  void start();
  void read();              // the reader thread
  void fill(Batch &batch);  // one batch from the source, its failure kept
  // Gives the current batch back and takes the next one filled.
  void takeBatch();

  std::unique_ptr<RecordSource> source_;
  std::array<Batch, ReadAheadBatches> batches_;
  alignas(CacheLineBytes) std::mutex mutex_;
  std::condition_variable filled_;      // a batch is filled, for the caller
  std::condition_variable emptied_;     // a batch is free again, or stop, for the reader
  std::size_t filledCount_ = 0;         // batches filled and not yet given back
  bool readerWaits_ = false;            // for a free batch
  bool callerWaits_ = false;            // for a filled batch
  std::atomic<bool> stopping_ = false;  // set by the caller: the reader ends
  std::thread reader_;
  bool readsInline_ = false;  // no thread could be started: the caller reads

  // The caller's side.
  alignas(CacheLineBytes) bool started_ = false;
  Batch *current_ = nullptr;
  std::size_t nextBatch_ = 0;  // the batch taken after current_
  std::size_t position_ = 0;   // in current_
  double progress_ = 0;
};

}  // namespace sepfmt::host
