#include "host/sources/record_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "host/core/host_error.h"
#include "host/core/input_file.h"
#include "host/core/limits.h"
#include "host/sources/odbc_source.h"
#include "host/sources/postgres_source.h"
#include "host/sources/result_columns.h"
#include "host/sources/sqlite_source.h"
#include "host/values/json_array_reader.h"
#include "host/values/json_reader.h"

namespace sepfmt::host {

namespace {

// A record of more than MaxRecordBytes, at `where` ("data.csv: line 3").
[[noreturn]] void failRecordTooLong(const std::string &where) {
  fail(ErrorKind::Report, where + ": a record longer than " + std::to_string(MaxRecordBytes >> 20) +
                              " MiB (" + std::to_string(MaxRecordBytes) +
                              " bytes), the most one record may take");
}

[[noreturn]] void failRecordTooLong(const std::string &path, long long line) {
  failRecordTooLong(path + ": line " + std::to_string(line));
}

// A line's bytes that count as its record: without the CR of a CR LF.
std::size_t recordBytesBefore(const char *lineFeed, std::size_t length) {
  return length > 0 && lineFeed[-1] == '\r' ? length - 1 : length;
}

// A data file's buffer holds the longest record, its line break and the
// stop byte, with room to read on.
inline constexpr std::size_t MaxDataBufferBytes = MaxRecordBytes + DataBlockSize;

// The records of the report's own "data" array, each parsed from its text
// when it is read, as a JSON Lines file's are.
class InlineSource : public RecordSource {
 public:
  explicit InlineSource(const ReportModel &report)
      : report_(report), records_(report.data.inlineText, report.data.inlineAt) {}

  bool next(Record &record) override {
    std::string_view text;
    if (!records_.next(text)) return false;
    const std::string where = report_.path + ": data[" + std::to_string(index_++) + "]";
    if (text.size() > MaxRecordBytes) failRecordTooLong(where);
    const nlohmann::json object = parseJsonText(text, where);
    recordFromJson(report_, object, record, ValuePlace{where, {}, 0});
    return true;
  }

  double progress() const override { return records_.progress(); }

 private:
  const ReportModel &report_;
  JsonArrayReader records_;
  std::size_t index_ = 0;
};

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

// RFC 4180: fields separated by the delimiter, quoted fields may hold the
// delimiter, line breaks and doubled quotes; lines end in LF or CR LF. The
// first line names the columns; columns the report does not know are
// ignored.
class CsvSource : public FileSource {
 public:
  explicit CsvSource(const ReportModel &report)
      : FileSource(report.data.path), report_(report), delimiter_(report.data.delimiter) {
    for (const char stop : {'\n', '\r', delimiter_})
      stops_[static_cast<unsigned char>(stop)] = true;
    skipByteOrderMark();
    if (!readRow()) fail(ErrorKind::Report, path_ + ": the file is empty; it needs a header line");
    positions_ = matchColumnNames(report, fields_, path_, "the header line");
    header_.assign(fields_.begin(), fields_.end());
    width_ = fields_.size();
  }

  // The records after the header `headed` read, from a line start or in a
  // piece.
  template <typename From>
  CsvSource(const CsvSource &headed, From &&from)
      : FileSource(headed.path_, std::forward<From>(from)),
        report_(headed.report_),
        delimiter_(headed.delimiter_),
        stops_(headed.stops_),
        positions_(headed.positions_),
        width_(headed.width_),
        header_(headed.header_) {}

  // Where a line feed is no line start: between quotes.
  char quote() const { return delimiter_ == '"' ? '\0' : '"'; }
  // The header line's column names.
  const std::vector<std::string> &header() const { return header_; }

  bool next(Record &record) override {
    do {
      if (!readRow()) return false;
    } while (fields_.size() == 1 && fields_[0].empty());  // a blank line
    if (fields_.size() < width_)
      fail(ErrorKind::Report, place(line_, fields_.size()) + ": missing; the line has " +
                                  std::to_string(fields_.size()) + " fields where the header has " +
                                  std::to_string(width_));
    if (fields_.size() > width_)
      fail(ErrorKind::Report, place(line_, width_) + ": beyond the header; the line has " +
                                  std::to_string(fields_.size()) + " fields where the header has " +
                                  std::to_string(width_));
    record.resize(report_.columns.size());
    for (std::size_t c = 0; c < report_.columns.size(); ++c) {
      const Column &column = report_.columns[c];
      const std::string_view text = fields_[positions_[c]];
      if (column.asRead) checkAsRead(column.kind, text, {path_, column.name, line_});
      readValue(record[c], column.kind, text, {path_, column.name, line_});
    }
    return true;
  }

 private:
  enum class Scan { Row, End, NeedMore };

  // "data.csv: line 3, column "amount"": a field by the header's name for
  // it, by its number from 1 beyond the header and in the header line.
  std::string place(long long line, std::size_t field) const {
    return path_ + ": line " + std::to_string(line) + ", column " +
           (field < header_.size() ? "\"" + header_[field] + "\"" : std::to_string(field + 1));
  }

  // A spreadsheet's "CSV UTF-8" begins with U+FEFF, which is no part of
  // the first column's name.
  void skipByteOrderMark() {
    static constexpr char mark[] = "\xEF\xBB\xBF";
    while (end_ - pos_ < 3 && refill(pos_)) {
    }
    if (end_ - pos_ >= 3 && std::memcmp(buffer_.data() + pos_, mark, 3) == 0) pos_ += 3;
  }

  // Where a field's text lies: in the buffer, or (with its doubled quotes
  // made single) in the row's unquoted texts.
  struct FieldSpan {
    const char *data;  // null: at `offset` in unquoted_
    std::size_t offset;
    std::size_t size;
  };

  // The next row into fields_, which stay valid until the next call; false
  // at the end of the file. A row that runs past the bytes read so far is
  // scanned again once more are read.
  bool readRow() {
    for (;;) {
      const long long lineBefore = line_;
      switch (scanRow()) {
        case Scan::Row:
          if (rowEnd_ - rowStart_ > MaxRecordBytes) [[unlikely]]
            failRecordTooLong(path_, lineBefore + 1);
          for (const CopiedField &copy : copied_)
            fields_[copy.field] = std::string_view(unquoted_.data() + copy.offset, copy.size);
          return true;
        case Scan::End:
          return false;
        case Scan::NeedMore:
          line_ = lineBefore;
          refill(pos_);
          break;
      }
    }
  }

  Scan scanRow() {
    fields_.clear();
    copied_.clear();
    unquoted_.clear();
    if (pos_ == end_) return eof_ ? Scan::End : Scan::NeedMore;
    rowStart_ = pos_;
    ++line_;
    const long long firstLine = line_;
    const char *const buffer = buffer_.data();
    std::size_t p = pos_;
    for (;;) {  // one field a turn
      const std::size_t start = p;
      if (p != end_ && buffer[p] == '"' && delimiter_ != '"') {
        FieldSpan span{};
        const Scan scanned = scanQuoted(p, firstLine, span);
        if (scanned != Scan::Row) return scanned;
        // After the closing quote: a delimiter or the end of the line.
        if (p == end_) {
          if (!eof_) return Scan::NeedMore;
          addField(span);
          pos_ = rowEnd_ = p;
          return Scan::Row;
        }
        if (buffer[p] == '\n' || (buffer[p] == '\r' && p + 1 < end_ && buffer[p + 1] == '\n')) {
          addField(span);
          rowEnd_ = p;
          pos_ = p + (buffer[p] == '\n' ? 1 : 2);
          return Scan::Row;
        }
        if (buffer[p] == '\r' && p + 1 == end_) {
          if (!eof_) return Scan::NeedMore;
          addField(span);  // a CR at the end of the file ends the line as well
          pos_ = rowEnd_ = end_;
          return Scan::Row;
        }
        if (buffer[p] != delimiter_)
          fail(ErrorKind::Report, place(line_, fields_.size()) + ": text after a closing quote");
        addField(span);
        ++p;
        continue;
      }
      // Unquoted: up to a delimiter or the end of the line. Every CR
      // stops the run, and goes on as text unless it ends the line or is
      // the delimiter.
      for (;;) {
        while (!stops_[static_cast<unsigned char>(buffer[p])]) ++p;
        if (p == end_) {
          if (!eof_) return Scan::NeedMore;
          addField(trimmedSpan(buffer + start, p - start));
          pos_ = rowEnd_ = p;
          return Scan::Row;
        }
        const char c = buffer[p];
        if (c == '\n') {
          addField(trimmedSpan(buffer + start, p - start));
          rowEnd_ = p;
          pos_ = p + 1;
          return Scan::Row;
        }
        if (c == '\r') {
          if (p + 1 == end_ && !eof_) return Scan::NeedMore;
          if (p + 1 < end_ && buffer[p + 1] == '\n') {
            // The CR of the CR LF is no part of the field; one more CR
            // before it goes as well, as at the end of the file.
            addField(trimmedSpan(buffer + start, p - start));
            rowEnd_ = p;
            pos_ = p + 2;
            return Scan::Row;
          }
        }
        if (c == delimiter_) {
          addField(FieldSpan{buffer + start, 0, p - start});
          ++p;
          break;
        }
        ++p;  // a CR inside the field
      }
    }
  }

  // Inlined into the scan: 2% of a whole export's instructions.
  [[gnu::always_inline]] void addField(const FieldSpan &span) {
    if (span.data == nullptr) {
      // Its place in unquoted_, which may still move: made a view at the end.
      copied_.push_back(CopiedField{fields_.size(), span.offset, span.size});
      fields_.emplace_back();
    } else {
      fields_.emplace_back(span.data, span.size);
    }
  }

  // The field's text without one CR at its end.
  static FieldSpan trimmedSpan(const char *data, std::size_t size) {
    if (size > 0 && data[size - 1] == '\r') --size;
    return FieldSpan{data, 0, size};
  }

  // A quoted field from its opening quote at `p`; leaves `p` after the
  // closing quote and the field's text in `span`.
  Scan scanQuoted(std::size_t &p, long long firstLine, FieldSpan &span) {
    const char *const buffer = buffer_.data();
    std::size_t piece = ++p;  // the start of the text not yet taken
    bool doubled = false;     // a doubled quote made the text a copy
    const std::size_t copyStart = unquoted_.size();
    for (;;) {
      const auto *quote = static_cast<const char *>(std::memchr(buffer + p, '"', end_ - p));
      const std::size_t next = quote ? static_cast<std::size_t>(quote - buffer) : end_;
      line_ += std::count(buffer + p, buffer + next, '\n');
      p = next;
      if (p == end_) {
        if (!eof_) return Scan::NeedMore;
        fail(ErrorKind::Report,
             place(firstLine, fields_.size()) + ": a quoted field is not closed");
      }
      if (p + 1 == end_ && !eof_) return Scan::NeedMore;
      if (p + 1 < end_ && buffer[p + 1] == '"') {  // a doubled quote: one of them is text
        unquoted_.append(buffer + piece, p + 1 - piece);
        doubled = true;
        p += 2;
        piece = p;
        continue;
      }
      if (doubled) {
        unquoted_.append(buffer + piece, p - piece);
        span = FieldSpan{nullptr, copyStart, unquoted_.size() - copyStart};
      } else {
        span = FieldSpan{buffer + piece, 0, p - piece};
      }
      ++p;
      return Scan::Row;
    }
  }

  const ReportModel &report_;
  const char delimiter_;
  std::array<bool, 256> stops_{};       // the bytes that end an unquoted field's run
  std::vector<std::size_t> positions_;  // per report column: its field in a line
  std::size_t width_ = 0;
  std::vector<std::string> header_;  // the header line's column names
  struct CopiedField {
    std::size_t field;
    std::size_t offset;
    std::size_t size;
  };
  std::vector<CopiedField> copied_;  // the fields of the row with doubled quotes
  std::string unquoted_;
  std::vector<std::string_view> fields_;
  // The bytes of the row scanned last, without the line break that ends it.
  std::size_t rowStart_ = 0;
  std::size_t rowEnd_ = 0;
};

// One JSON object per line; blank lines are skipped.
class JsonLinesSource : public FileSource {
 public:
  template <typename From>
  JsonLinesSource(const ReportModel &report, From &&from)
      : FileSource(report.data.path, std::forward<From>(from)), report_(report) {}

  bool next(Record &record) override {
    std::string_view line;
    do {
      std::size_t bytes = 0;
      if (!nextLine(line, bytes)) return false;
      ++line_;
      if (bytes > MaxRecordBytes) [[unlikely]]
        failRecordTooLong(path_, line_);
    } while (line.find_first_not_of(" \t\r") == std::string_view::npos);
    const ValuePlace where{path_, {}, line_};
    nlohmann::json object = parseJsonText(line, where.text());
    recordFromJson(report_, object, record, where);
    return true;
  }

 private:
  // The next line without its line feed, as a view of the buffer that
  // stays valid until the next call, and the bytes of its record; false at
  // the end of the file.
  bool nextLine(std::string_view &line, std::size_t &recordBytes) {
    std::size_t searched = pos_;  // the bytes before it hold no line feed
    for (;;) {
      const char *const buffer = buffer_.data();
      const auto *feed =
          static_cast<const char *>(std::memchr(buffer + searched, '\n', end_ - searched));
      if (feed != nullptr) {
        line = std::string_view(buffer + pos_, static_cast<std::size_t>(feed - buffer) - pos_);
        recordBytes = recordBytesBefore(feed, line.size());
        pos_ = static_cast<std::size_t>(feed - buffer) + 1;
        return true;
      }
      const std::size_t kept = end_ - pos_;
      if (!refill(pos_)) {
        // The last line, without a line feed after it.
        if (pos_ == end_) return false;
        line = std::string_view(buffer_.data() + pos_, end_ - pos_);
        recordBytes = line.size();
        pos_ = end_;
        return true;
      }
      searched = pos_ + kept;
    }
  }

  const ReportModel &report_;
};

class CsvReaders : public DataFileReaders {
 public:
  explicit CsvReaders(const ReportModel &report) : headed_(report) {}
  DataFilePlace recordsStart() const override { return headed_.nextLine(); }
  char quote() const override { return headed_.quote(); }
  std::unique_ptr<RecordSource> from(const DataFilePlace &place) const override {
    return std::make_unique<CsvSource>(headed_, place);
  }
  std::unique_ptr<RecordSource> piece(DataPiece &&piece) const override {
    return std::make_unique<CsvSource>(headed_, std::move(piece));
  }

 private:
  CsvSource headed_;  // has read the header line
};

class JsonLinesReaders : public DataFileReaders {
 public:
  explicit JsonLinesReaders(const ReportModel &report) : report_(report) {
    const InputFile opened(report.data.path, "data file");  // fails as the reader would
  }
  DataFilePlace recordsStart() const override { return {}; }
  char quote() const override { return '\0'; }
  std::unique_ptr<RecordSource> from(const DataFilePlace &place) const override {
    return std::make_unique<JsonLinesSource>(report_, place);
  }
  std::unique_ptr<RecordSource> piece(DataPiece &&piece) const override {
    return std::make_unique<JsonLinesSource>(report_, std::move(piece));
  }

 private:
  const ReportModel &report_;
};

}  // namespace

std::unique_ptr<DataFileReaders> openDataFileReaders(const ReportModel &report) {
  if (report.data.source == DataSource::Csv) return std::make_unique<CsvReaders>(report);
  if (report.data.source == DataSource::JsonLines)
    return std::make_unique<JsonLinesReaders>(report);
  return nullptr;
}

std::vector<std::string> csvHeader(const ReportModel &report) {
  const CsvSource headed(report);
  return headed.header();
}

void recordFromJson(const ReportModel &report, const nlohmann::json &object, Record &record,
                    const ValuePlace &where) {
  if (!object.is_object())
    fail(ErrorKind::Report, where.text() + ": a record must be a JSON object");
  record.assign(report.columns.size(), std::monostate{});
  for (const auto &[key, value] : object.items()) {
    const std::size_t column = report.findColumn(key);
    if (column == NoColumn)
      fail(ErrorKind::Report, where.text() + ": unknown column \"" + key + "\"");
    const Column &known = report.columns[column];
    const ValuePlace place{where.where, key, where.line};
    if (known.asRead) checkAsRead(known.kind, value, place);
    record[column] = valueFromJson(known.kind, value, place);
  }
}

std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report) {
  switch (report.data.source) {
    case DataSource::Inline:
      return std::make_unique<InlineSource>(report);
    case DataSource::Csv:
      return std::make_unique<CsvSource>(report);
    case DataSource::JsonLines:
      return std::make_unique<JsonLinesSource>(report, DataFilePlace{});
    case DataSource::Sqlite:
      return openSqliteSource(report);
    case DataSource::Postgres:
      return openPostgresSource(report);
    case DataSource::Odbc:
      return openOdbcSource(report);
  }
  return nullptr;
}

}  // namespace sepfmt::host
