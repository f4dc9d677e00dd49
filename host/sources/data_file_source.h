// What the readers of a data file share: a file read in large blocks and
// scanned in place, or one piece of it already read, and the refusal of a
// record too long.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/input_file.h"
#include "host/core/limits.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

// A record of more than MaxRecordBytes, at `where` ("data.csv: line 3").
[[noreturn]] void failRecordTooLong(const std::string &where);
[[noreturn]] void failRecordTooLong(const std::string &path, long long line);

// A line's bytes that count as its record: without the CR of a CR LF.
inline std::size_t recordBytesBefore(const char *lineFeed, std::size_t length) {
  return length > 0 && lineFeed[-1] == '\r' ? length - 1 : length;
}

// A data file's buffer holds the longest record, its line break and the
// stop byte, with room to read on.
inline constexpr std::size_t MaxDataBufferBytes = MaxRecordBytes + DataBlockSize;

// A data file read in large blocks, with its size for the progress. The
// readers scan the block in place.
class FileSource : public RecordSource {
 public:
  explicit FileSource(const std::string &path)
      : path_(path),
        file_(std::in_place, path, "data file"),
        size_(file_->size()),
        buffer_(DataBlockSize) {}

  // The file from a line start on, `lines` lines before it.
  FileSource(const std::string &path, const DataFilePlace &from) : FileSource(path) {
    for (long long left = from.offset; left > 0;) {
      const std::size_t read = file_->read(
          buffer_.data(), static_cast<std::size_t>(std::min<long long>(left, DataBlockSize)));
      if (read == 0) break;
      left -= static_cast<long long>(read);
      bufferOffset_ += static_cast<long long>(read);
    }
    line_ = from.lines;
  }

  // One piece of the file, already read: no more bytes come after it.
  FileSource(const std::string &path, DataPiece &&piece)
      : path_(path), size_(piece.fileSize), buffer_(std::move(piece.bytes)) {
    end_ = buffer_.size();
    buffer_.push_back('\n');  // the stop byte every scan relies on (see refill)
    bufferOffset_ = piece.from.offset;
    line_ = piece.from.lines;
    eof_ = piece.last;
  }

  // The start of the line to be read next.
  DataFilePlace nextLine() const { return {bufferOffset_ + static_cast<long long>(pos_), line_}; }

  double progress() const override {
    if (size_ <= 0) return -1.0;
    return static_cast<double>(bufferOffset_ + static_cast<long long>(pos_)) /
           static_cast<double>(size_);
  }

 protected:
  // Moves the bytes from `keepFrom` on to the front of the buffer (growing
  // it when they fill it) and reads more behind them. False when the file
  // has no more.
  bool refill(std::size_t keepFrom) {
    if (eof_) return false;
    if (!file_) {
      // A piece ends at a line start: a record that runs on past it was
      // cut where no record starts.
      if (keepFrom != end_)
        throw PieceOverrun{{bufferOffset_ + static_cast<long long>(keepFrom), line_}};
      eof_ = true;
      return false;
    }
    const std::size_t kept = end_ - keepFrom;
    std::memmove(buffer_.data(), buffer_.data() + keepFrom, kept);
    bufferOffset_ += static_cast<long long>(keepFrom);
    pos_ -= keepFrom;
    end_ = kept;
    // The kept bytes are one record that has not ended within them: one
    // that is too long already is refused before more is read. (A record
    // is measured exactly once it ends.)
    if (kept > MaxUnendedRecordBytes) failRecordTooLong(path_, line_ + 1);
    // One byte beyond the data always holds a line feed, which ends every
    // scan of an unquoted field without a test for the end of the data.
    if (end_ + 1 >= buffer_.size())
      buffer_.resize(std::min(buffer_.size() * 2, MaxDataBufferBytes));
    const std::size_t read = file_->read(buffer_.data() + end_, buffer_.size() - 1 - end_);
    end_ += read;
    buffer_[end_] = '\n';
    if (read == 0) {
      eof_ = true;
      return false;
    }
    return true;
  }

  std::string path_;
  std::optional<InputFile> file_;  // none for a piece
  long long size_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;         // the next byte to read
  std::size_t end_ = 0;         // the end of the bytes read into the buffer
  long long bufferOffset_ = 0;  // the file offset of the buffer's first byte
  bool eof_ = false;
  long long line_ = 0;  // of the record read last
};

}  // namespace sepfmt::host
