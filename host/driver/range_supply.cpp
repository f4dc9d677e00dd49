#include "host/driver/range_supply.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/core/host_error.h"
#include "host/core/limits.h"

namespace sepfmt::host {

namespace {

// A byte range that finds no line start within this many times its bytes
// (one record longer than that) goes to the one-thread reader.
constexpr std::size_t LongestRangeFactor = 16;
// Bytes read at a time to find the line start that ends a range.
constexpr std::size_t CutWindow = 4096;

// Up to `size` bytes at `offset`; fewer only at the end of the file.
std::size_t readAt(int fd, const std::string &path, char *to, std::size_t size, long long offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, to + done, size - done, offset + static_cast<long long>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      fail(ErrorKind::Report,
           "cannot read the data file \"" + path + "\": " + std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

RangeSupply::RangeSupply(std::unique_ptr<DataFileReaders> readers, const std::string &path,
                         std::size_t rangeBytes, std::size_t rangeRecords)
    : readers_(std::move(readers)),
      path_(path),
      rangeBytes_(std::max<std::size_t>(rangeBytes, 1)),
      rangeRecords_(std::max<std::size_t>(rangeRecords, 1)),
      start_(readers_->recordsStart()),
      inBytes_(true),
      nextByte_(start_.offset) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    fail(ErrorKind::Report, "cannot open the data file \"" + path + "\": " + std::strerror(errno));
  const off_t size = lseek(fd_, 0, SEEK_END);
  fileSize_ = size < 0 ? 0 : static_cast<long long>(size);
}

RangeSupply::RangeSupply(std::unique_ptr<RecordSource> source, std::size_t rangeRecords)
    : rangeBytes_(1),
      rangeRecords_(std::max<std::size_t>(rangeRecords, 1)),
      ownReader_(std::move(source)),
      reader_(ownReader_.get()) {}

RangeSupply::RangeSupply(std::unique_ptr<RecordRanges> ranges)
    : ranges_(std::move(ranges)), rangeBytes_(1), rangeRecords_(1) {}

RangeSupply::~RangeSupply() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<RecordSource> RangeSupply::takeOnlySource() {
  const std::lock_guard lock(mutex_);
  if (inBytes_ || ranges_ || next_ != 0 || !ownReader_) return nullptr;
  handedAll_ = true;
  reader_ = nullptr;
  return std::move(ownReader_);
}

unsigned RangeSupply::epoch() const {
  const std::lock_guard lock(voidsMutex_);
  return epoch_;
}

bool RangeSupply::current(std::size_t index, unsigned epoch) const {
  const std::lock_guard lock(voidsMutex_);
  for (const Void &made : voids_)
    if (epoch <= made.epoch && index >= made.first) return false;
  return true;
}

long long RangeSupply::linesBefore(long long offset) const {
  std::vector<char> block(DataBlockSize);
  long long lines = start_.lines;
  for (long long at = start_.offset; at < offset;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<long long>(offset - at, DataBlockSize));
    const std::size_t got = readAt(fd_, path_, block.data(), want, at);
    if (got == 0) break;
    lines += std::count(block.data(), block.data() + got, '\n');
    at += static_cast<long long>(got);
  }
  return lines;
}

void RangeSupply::readOnOne(std::size_t first, const DataFilePlace &place) {
  {
    const std::lock_guard lock(voidsMutex_);
    voids_.push_back({epoch_, first});
    ++epoch_;
  }
  next_ = first;
  inBytes_ = false;
  handedAll_ = false;
  reader_ = nullptr;
  ownReader_ = readers_->from(place);
  reader_ = ownReader_.get();
}

bool RangeSupply::cutNext(long long &from, long long &to) {
  from = nextByte_;
  if (from >= fileSize_) {
    to = from;
    return true;
  }
  const long long longest =
      from + static_cast<long long>(std::min(rangeBytes_ * LongestRangeFactor,
                                             std::max(rangeBytes_, MaxUnendedRecordBytes)));
  char window[CutWindow];
  // The range's last byte is at least `rangeBytes_ - 1` after its first.
  for (long long at = from + static_cast<long long>(rangeBytes_) - 1;;) {
    if (at >= fileSize_) {
      to = fileSize_;
      return true;
    }
    if (at > longest) {
      // No line start: the one-thread reader reads on from this range.
      readOnOne(next_, {from, linesBefore(from)});
      return false;
    }
    const std::size_t got = readAt(fd_, path_, window, CutWindow, at);
    if (got == 0) {
      to = fileSize_;
      return true;
    }
    if (const void *feed = std::memchr(window, '\n', got)) {
      to = at + (static_cast<const char *>(feed) - window) + 1;
      return true;
    }
    at += static_cast<long long>(got);
  }
}

bool RangeSupply::take(RangeRead &range, std::size_t want) {
  long long from = 0;
  long long to = 0;
  std::size_t slice = 0;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      readerFree_.wait(lock, [this] { return !reading_; });
      if (handedAll_ || (want != NoIndex && want != next_)) return false;
      range.index = next_;
      range.epoch = epoch();
      range.count = 0;
      range.failure = nullptr;
      range.end = false;
      if (ranges_) {
        ++next_;
        slice = nextSlice_++;
        handedAll_ = nextSlice_ == ranges_->count();
        break;
      }
      if (!inBytes_) break;
      try {
        if (!cutNext(from, to)) continue;  // the one-thread reader reads on
      } catch (...) {
        // A failing read: the one-thread reader reads from here, and fails as it does.
        readOnOne(next_, {from, linesBefore(from)});
        continue;
      }
      nextByte_ = to;
      range.end = to >= fileSize_;
      if (range.end) handedAll_ = true;
      ++next_;
      break;
    }
    if (!inBytes_ && !ranges_) {
      // The records are read without the lock: a taker waiting for its turn
      // waits on the condition, where a signal reaches it at once, rather
      // than on a lock held while the source waits for input.
      ++next_;
      reading_ = true;
      lock.unlock();
      readRecords(range);
      lock.lock();
      reading_ = false;
      if (range.end || range.failure) handedAll_ = true;
      readerFree_.notify_all();
      return true;
    }
  }
  if (ranges_) {
    readRange(range, slice);
    return true;
  }
  parseBytes(range, from, to);
  if (range.end) range.progress = 1;
  return true;
}

void RangeSupply::readRange(RangeRead &range, std::size_t slice) {
  const std::size_t count = ranges_->count();
  const auto read = [&](unsigned long long rowsBefore) {
    range.count = 0;
    range.failure = nullptr;
    std::vector<Record> &records = *range.records;
    try {
      const std::unique_ptr<RecordSource> source = ranges_->range(slice, rowsBefore);
      for (;; ++range.count) {
        if (records.size() == range.count) records.emplace_back();
        if (!source->next(records[range.count])) break;
      }
    } catch (...) {
      range.failure = std::current_exception();
    }
  };
  for (;;) {
    read(0);
    if (range.failure || range.count > 0) break;
    const std::lock_guard lock(mutex_);
    if (nextSlice_ != slice + 1 || nextSlice_ == count) break;
    slice = nextSlice_++;
    handedAll_ = nextSlice_ == count;
  }
  if (range.failure && slice > 0) {
    // Rows are counted from the range's start: a failure's message, which
    // names its row, is made again with the rows before it counted.
    unsigned long long before = 0;
    try {
      before = ranges_->recordsBefore(slice);
    } catch (...) {
      before = 0;  // the first message stands
    }
    if (before > 0) read(before);
  }
  range.end = slice + 1 == count;
  range.progress = static_cast<double>(slice + 1) / static_cast<double>(count);
}

void RangeSupply::readRecords(RangeRead &range) noexcept {
  std::vector<Record> &records = *range.records;
  try {
    while (range.count < rangeRecords_) {
      if (records.size() == range.count) records.emplace_back();
      if (!reader_->next(records[range.count])) {
        range.end = true;
        break;
      }
      ++range.count;
    }
  } catch (...) {
    range.failure = std::current_exception();
  }
  range.progress = reader_->progress();
}

void RangeSupply::parseBytes(RangeRead &range, long long from, long long to) {
  const auto size = static_cast<std::size_t>(to - from);
  const auto readAndParse = [&](long long lines) {
    range.count = 0;
    range.failure = nullptr;
    std::vector<char> bytes;
    bytes.reserve(size + 1);  // the piece's reader adds a byte
    bytes.resize(size);
    if (readAt(fd_, path_, bytes.data(), size, from) != size)
      fail(ErrorKind::Report, "the data file \"" + path_ + "\" became shorter while it was read");
    const std::unique_ptr<RecordSource> source =
        readers_->piece(DataPiece{std::move(bytes), {from, lines}, fileSize_, range.end});
    std::vector<Record> &records = *range.records;
    try {
      for (;; ++range.count) {
        if (records.size() == range.count) records.emplace_back();
        if (!source->next(records[range.count])) break;
      }
    } catch (const PieceOverrun &) {
      throw;
    } catch (...) {
      range.failure = std::current_exception();
    }
    range.progress = source->progress();
  };
  try {
    // Lines are counted from the range's start: a failure's message, which
    // names its line, is made again with the lines before it counted.
    readAndParse(0);
    if (range.failure) readAndParse(linesBefore(from));
  } catch (const PieceOverrun &overrun) {
    // The cut after this range lay inside a record: the ranges after it
    // are void, and the one-thread reader reads on from that record.
    std::unique_lock lock(mutex_);
    readerFree_.wait(lock, [this] { return !reading_; });  // the reader is replaced
    if (!current(range)) return;
    const std::size_t kept = range.count;
    readOnOne(range.index + 1, {overrun.at.offset, linesBefore(from) + overrun.at.lines});
    range.count = kept;
    range.failure = nullptr;
    range.end = false;
  } catch (...) {
    range.count = 0;
    range.failure = std::current_exception();
  }
}

}  // namespace sepfmt::host
