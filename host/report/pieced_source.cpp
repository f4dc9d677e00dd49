#include "host/report/pieced_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "host/core/thread_signals.h"
#include "host/report/limits.h"

namespace sepfmt::host {

PiecedSource::PiecedSource(std::unique_ptr<DataFileReaders> readers, const std::string &path,
                           std::size_t threads, std::size_t pieceBytes)
    : readers_(std::move(readers)),
      file_(path, "data file"),
      pieceBytes_(std::max<std::size_t>(pieceBytes, 1)),
      piecesAhead_((threads + 1) * PiecesAheadPerThread),
      carriedFrom_(readers_->recordsStart()) {
  // The header line is the header reader's: the cuts start after it.
  std::vector<char> skipped(DataBlockSize);
  for (long long left = carriedFrom_.offset; left > 0;) {
    const std::size_t read = file_.read(
        skipped.data(), static_cast<std::size_t>(std::min<long long>(left, DataBlockSize)));
    if (read == 0) break;
    left -= static_cast<long long>(read);
  }
  // Parsing threads take no signal: they go to the command's thread.
  const SignalsHeldForNewThreads held;
  try {
    for (std::size_t t = 0; t < threads; ++t)
      threads_.emplace_back(&PiecedSource::parseThread, this);
  } catch (const std::system_error &) {
    // Fewer threads: the caller parses what they do not.
  }
}

PiecedSource::~PiecedSource() {
  stopThreads();
}

void PiecedSource::stopThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  work_.notify_all();
  for (std::thread &thread : threads_) thread.join();
  threads_.clear();
}

void PiecedSource::parseThread() {
  for (;;) {
    std::shared_ptr<Piece> piece;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      piece = std::move(waiting_.front());
      waiting_.pop_front();
      piece->taken = true;
    }
    parse(*piece);
    {
      const std::lock_guard lock(mutex_);
      piece->parsed = true;
    }
    parsed_.notify_all();
  }
}

void PiecedSource::parse(Piece &piece) const {
  try {
    const std::unique_ptr<RecordSource> source = readers_->piece(std::move(piece.data));
    // Into the records a piece before held: their texts keep their buffers.
    for (;; ++piece.count) {
      if (piece.count == piece.records.size()) {
        piece.records.emplace_back();
        piece.progress.emplace_back();
      }
      if (!source->next(piece.records[piece.count])) break;
      piece.progress[piece.count] = source->progress();
    }
    piece.endProgress = source->progress();
  } catch (const PieceOverrun &overrun) {
    piece.overran = true;
    piece.overrunAt = overrun.at;
  } catch (...) {
    piece.failure = std::current_exception();
  }
}

std::size_t PiecedSource::lastCut(const std::vector<char> &bytes) const {
  const char quote = readers_->quote();
  const char *const data = bytes.data();
  // Quotes before a byte: an even count puts it outside quotes.
  const std::size_t quotes = quote == '\0' ? 0 : std::count(bytes.begin(), bytes.end(), quote);
  std::size_t after = 0;  // quotes behind the line feed looked at
  for (std::size_t end = bytes.size(); end > 0;) {
    const auto *feed = static_cast<const char *>(memrchr(data, '\n', end));
    if (feed == nullptr) return 0;
    const std::size_t at = static_cast<std::size_t>(feed - data);
    if (quote != '\0') after += static_cast<std::size_t>(std::count(feed + 1, data + end, quote));
    if ((quotes - after) % 2 == 0) return at + 1;
    end = at;
  }
  return 0;
}

std::shared_ptr<PiecedSource::Piece> PiecedSource::cut() {
  std::shared_ptr<Piece> piece;
  if (spent_.empty()) {
    piece = std::make_shared<Piece>();
  } else {
    piece = std::move(spent_.back());
    spent_.pop_back();
    std::vector<Record> records = std::move(piece->records);
    std::vector<double> progress = std::move(piece->progress);
    *piece = Piece{};
    piece->records = std::move(records);
    piece->progress = std::move(progress);
  }
  piece->from = carriedFrom_;
  std::vector<char> bytes = std::move(carried_);
  carried_.clear();
  std::size_t cutAt = 0;
  bool ended = false;
  try {
    for (std::size_t want = pieceBytes_; !ended;) {
      while (bytes.size() < want) {
        const std::size_t had = bytes.size();
        bytes.resize(want);
        const std::size_t read = file_.read(bytes.data() + had, want - had);
        bytes.resize(had + read);
        if (read == 0) {
          ended = true;
          break;
        }
      }
      if (ended) break;
      cutAt = lastCut(bytes);
      if (cutAt != 0) break;
      // No line start after the first: a record that holds more bytes
      // than a record may, or one longer than pieces grow, is the
      // one-thread reader's, which refuses the first where it refuses it.
      if (bytes.size() > MaxUnendedRecordBytes || want >= pieceBytes_ * LongestPieceFactor) {
        piece->readOnOne = true;
        break;
      }
      want *= 2;
    }
  } catch (...) {
    // A failing read: the one-thread reader reads from here, and fails as it does.
    piece->readOnOne = true;
  }
  cutsEnded_ = ended || piece->readOnOne;
  if (piece->readOnOne) return piece;
  if (ended) cutAt = bytes.size();
  piece->last = ended;
  carried_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cutAt), bytes.end());
  bytes.resize(cutAt);
  carriedFrom_.offset += static_cast<long long>(cutAt);
  carriedFrom_.lines += std::count(bytes.begin(), bytes.end(), '\n');
  piece->data = DataPiece{std::move(bytes), piece->from, file_.size(), ended};
  return piece;
}

void PiecedSource::cutAhead() {
  while (!cutsEnded_ && ahead_.size() < piecesAhead_) {
    std::shared_ptr<Piece> piece = cut();
    ahead_.push_back(piece);
    if (piece->readOnOne) break;
    {
      const std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(piece));
    }
    work_.notify_one();
  }
}

bool PiecedSource::next(Record &record) {
  for (;;) {
    if (oneThread_) {
      const bool got = oneThread_->next(record);
      progress_ = oneThread_->progress();
      return got;
    }
    cutAhead();
    if (ahead_.empty()) return false;
    Piece &piece = *ahead_.front();
    if (piece.readOnOne) {
      stopThreads();
      oneThread_ = readers_->from(piece.from);
      continue;
    }
    {
      std::unique_lock lock(mutex_);
      if (!piece.taken) {
        // Not begun by any thread: parsed here, rather than waited for.
        const auto found = std::find(waiting_.begin(), waiting_.end(), ahead_.front());
        if (found != waiting_.end()) waiting_.erase(found);
        piece.taken = true;
        lock.unlock();
        parse(piece);
        lock.lock();
        piece.parsed = true;
      }
      parsed_.wait(lock, [&piece] { return piece.parsed; });
    }
    if (position_ < piece.count) {
      std::swap(record, piece.records[position_]);
      progress_ = piece.progress[position_];
      ++position_;
      return true;
    }
    if (piece.failure) std::rethrow_exception(piece.failure);
    if (piece.overran) {
      // The next piece was cut inside a record: the rest is read on one thread.
      stopThreads();
      oneThread_ = readers_->from(piece.overrunAt);
      ahead_.clear();
      continue;
    }
    const bool last = piece.last;
    if (last) progress_ = piece.endProgress;
    spent_.push_back(std::move(ahead_.front()));
    ahead_.pop_front();
    position_ = 0;
    if (last) return false;
  }
}

std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report, std::size_t threads,
                                               std::size_t pieceBytes) {
  // A pipe, or a file of one piece, is read on one thread. (Looked at
  // without opening it: a pipe's bytes are read once.)
  struct stat info {};
  const bool pieced =
      threads > 0 &&
      (report.data.source == DataSource::Csv || report.data.source == DataSource::JsonLines) &&
      stat(report.data.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size > static_cast<long long>(pieceBytes);
  if (!pieced) return openRecordSource(report);
  return std::make_unique<PiecedSource>(openDataFileReaders(report), report.data.path, threads,
                                        pieceBytes);
}

}  // namespace sepfmt::host
