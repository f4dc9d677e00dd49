#include "host/sources/csv_source.h"

#include <array>
#include <cstring>
#include <utility>

#include "host/core/host_error.h"
#include "host/sources/data_file_source.h"
#include "host/sources/result_columns.h"

namespace sepfmt::host {

namespace {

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

}  // namespace

std::unique_ptr<RecordSource> openCsvSource(const ReportModel &report) {
  return std::make_unique<CsvSource>(report);
}

std::unique_ptr<DataFileReaders> openCsvReaders(const ReportModel &report) {
  return std::make_unique<CsvReaders>(report);
}

std::vector<std::string> csvHeader(const ReportModel &report) {
  const CsvSource headed(report);
  return headed.header();
}

}  // namespace sepfmt::host
