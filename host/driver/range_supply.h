// Hands out the ranges of a parallel export, in record order, each with
// its records read: byte ranges of a CSV or JSON Lines file, which the
// taker parses itself, or runs of records of another source, read one
// after the other. A byte range ends at the first line start after its
// bytes, taken to lie outside quotes; the range before it proves the cut
// when it ends with a whole record. A range that ends inside a record (a
// quote misled the cut) or finds no line start makes every range after it
// void, and the rest is read by the one-thread reader from that record on.
// Ranges of a source that reads them apart (RecordRanges) are read by
// their takers, several at once; one that finds its range empty reads the
// source's next range too while no one has taken it, so that a range
// handed out empty is always followed by one that was taken before it
// ended (a worker that holds its ranges then never waits for one that no
// one reads).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sources/record_ranges.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

// A range's place in the export and what reading it gave.
struct RangeRead {
  std::size_t index = 0;                   // in record order, from 0
  unsigned epoch = 0;                      // the supply's epoch when it was handed out
  std::vector<Record> *records = nullptr;  // the first `count` are read; storage kept
  std::size_t count = 0;
  std::exception_ptr failure;  // reading the record after them failed
  bool end = false;            // no record comes after them
  double progress = 0;         // the source's, after them
};

class RangeSupply {
 public:
  static constexpr std::size_t NoIndex = static_cast<std::size_t>(-1);

  // Byte ranges of about `rangeBytes` of the data file.
  RangeSupply(std::unique_ptr<DataFileReaders> readers, const std::string &path,
              std::size_t rangeBytes, std::size_t rangeRecords);
  // Runs of `rangeRecords` records of `source`.
  RangeSupply(std::unique_ptr<RecordSource> source, std::size_t rangeRecords);
  // The ranges of `ranges`, each read whole by its taker.
  explicit RangeSupply(std::unique_ptr<RecordRanges> ranges);
  ~RangeSupply();
  RangeSupply(const RangeSupply &) = delete;
  RangeSupply &operator=(const RangeSupply &) = delete;

  // Hands out the next range into `range` (whose `records` the caller
  // sets) and reads it; false when every range is handed out. Only `want`,
  // when given, is handed out: false when another is the next.
  bool take(RangeRead &range, std::size_t want = NoIndex);
  // Whether `range` still counts: no range before it made it void.
  bool current(const RangeRead &range) const { return current(range.index, range.epoch); }
  bool current(std::size_t index, unsigned epoch) const;
  // Counts the voids: it changes when ranges are made void.
  unsigned epoch() const;
  // The ranges a source that reads them apart has; none for the others.
  std::size_t rangesReadApart() const { return ranges_ ? ranges_->count() : 0; }
  // Before the first take: the one source whose runs of records are the
  // ranges, for a caller that reads it alone after all; null for the others.
  std::unique_ptr<RecordSource> takeOnlySource();

 private:
  struct Void {
    unsigned epoch;     // ranges handed out at or before it...
    std::size_t first;  // ...from this index on are void
  };
  // Under mutex_: the bytes of the next byte range; false when there is
  // none (the rest goes to the one-thread reader).
  bool cutNext(long long &from, long long &to);
  void parseBytes(RangeRead &range, long long from, long long to);
  // Read failures go to `range.failure`: nothing is thrown.
  void readRecords(RangeRead &range) noexcept;
  void readRange(RangeRead &range, std::size_t slice);
  // The lines before `offset` (a line start), counted in the file.
  long long linesBefore(long long offset) const;
  // Under mutex_: every range from `first` on is void; the records from
  // `place` on are read by the one-thread reader.
  void readOnOne(std::size_t first, const DataFilePlace &place);

  std::unique_ptr<DataFileReaders> readers_;
  std::unique_ptr<RecordRanges> ranges_;
  std::string path_;
  int fd_ = -1;
  long long fileSize_ = 0;
  std::size_t rangeBytes_;
  std::size_t rangeRecords_;
  DataFilePlace start_;

  mutable std::mutex mutex_;
  std::condition_variable readerFree_;  // reading_ ended
  bool reading_ = false;                // a taker reads the one-thread reader's records
  std::size_t next_ = 0;                // the index handed out next
  std::size_t nextSlice_ = 0;           // the range of ranges_ read next
  bool inBytes_ = false;                // byte ranges are handed out
  long long nextByte_ = 0;
  bool handedAll_ = false;
  std::unique_ptr<RecordSource> ownReader_;  // the one-thread reader
  RecordSource *reader_ = nullptr;
  // Taken alone, and under mutex_ to change: current() never waits for a
  // range being read.
  mutable std::mutex voidsMutex_;
  unsigned epoch_ = 0;
  std::vector<Void> voids_;
};

}  // namespace sepfmt::host
