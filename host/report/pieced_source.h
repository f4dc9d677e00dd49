// The records of a large CSV or JSON Lines file, parsed on several threads.
// The file is cut into pieces at line starts (for CSV, line starts outside
// quotes, told apart by counting quotes); each piece is parsed on its own,
// and its records are handed out in file order. A cut proves right when the
// piece before it ends with a whole record; one that does not (a quote in
// the middle of an unquoted field misleads the count) makes the rest of the
// file be read by the one-thread reader from the record it cut. So the
// records, and the first failure with its own message, are those of the
// one-thread reader.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/report/input_file.h"
#include "host/report/record_source.h"

namespace sepfmt::host {

// The bytes a piece takes (it ends at the next line start after them), and
// the pieces read ahead per parsing thread.
inline constexpr std::size_t DefaultPieceBytes = 256 * 1024;
inline constexpr std::size_t PiecesAheadPerThread = 2;
// A piece that finds no cut in this many times its bytes (one record
// longer than that) goes to the one-thread reader.
inline constexpr std::size_t LongestPieceFactor = 16;

class PiecedSource : public RecordSource {
 public:
  // `threads` parse beside the caller, which parses a piece whenever the
  // one it needs next has not been taken yet.
  PiecedSource(std::unique_ptr<DataFileReaders> readers, const std::string &path,
               std::size_t threads, std::size_t pieceBytes);
  ~PiecedSource() override;
  PiecedSource(const PiecedSource &) = delete;
  PiecedSource &operator=(const PiecedSource &) = delete;

  bool next(Record &record) override;
  double progress() const override { return progress_; }

 private:
  struct Piece {
    DataPiece data;
    DataFilePlace from;
    bool last = false;
    bool readOnOne = false;  // no cut was made: the one-thread reader goes on from here
    // Filled by whoever parses it.
    bool taken = false;
    bool parsed = false;
    std::vector<Record> records;  // the first `count` are parsed; storage kept
    std::vector<double> progress;
    std::size_t count = 0;
    std::exception_ptr failure;
    bool overran = false;
    DataFilePlace overrunAt;
    double endProgress = 0;
  };

  void parseThread();
  void parse(Piece &piece) const;
  // Reads and cuts pieces until enough are ahead.
  void cutAhead();
  std::shared_ptr<Piece> cut();
  // The length of the bytes up to the last line start outside quotes; 0 for none.
  std::size_t lastCut(const std::vector<char> &bytes) const;
  void stopThreads();

  std::unique_ptr<DataFileReaders> readers_;
  InputFile file_;
  std::size_t pieceBytes_;
  std::size_t piecesAhead_;

  // The cutting side, the caller's.
  std::vector<char> carried_;  // read past the last cut
  DataFilePlace carriedFrom_;
  bool cutsEnded_ = false;
  std::deque<std::shared_ptr<Piece>> ahead_;   // in file order
  std::vector<std::shared_ptr<Piece>> spent_;  // handed out, their storage reused
  std::size_t position_ = 0;                   // in ahead_.front()
  std::unique_ptr<RecordSource> oneThread_;    // reads the rest once a cut failed
  double progress_ = 0;

  std::mutex mutex_;
  std::condition_variable work_;                // a piece to parse, or stop
  std::condition_variable parsed_;              // a piece parsed
  std::deque<std::shared_ptr<Piece>> waiting_;  // cut, not yet taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The report's records, parsed on `threads` threads beside the caller when
// they come from a CSV or JSON Lines file larger than one piece; else (and
// with no threads) those of openRecordSource(report).
std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report, std::size_t threads,
                                               std::size_t pieceBytes);

}  // namespace sepfmt::host
