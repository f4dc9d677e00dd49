/*
 * Hands out a report's records one at a time from a JSON array inside the report, a CSV file or a
 * JSON Lines file. openRecordSource picks the reader, and the caller pulls records through next
 * until it returns false. The two file readers share a byte-level base whose counts of bytes and
 * lines feed progress and error messages. Both JSON readers convert through recordFromJson, while
 * the CSV reader matches header names to columns once, at construction. Each reader keeps a
 * reference to the report, so the report must outlive it.
 */
#include "host/report/record_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

class InlineSource : public RecordSource {
 public:
  explicit InlineSource(const ReportModel &report) : report_(report) {
    if (!report.data.records.is_array())
      fail(ErrorKind::Report, report.path + ": \"data\" must be an array of records");
  }

  bool next(Record &record) override {
    const nlohmann::json &records = report_.data.records;
    if (index_ >= records.size()) return false;
    recordFromJson(report_, records[index_], record,
                   report_.path + ": data[" + std::to_string(index_) + "]");
    // Moved on only once the conversion has succeeded, so a record that throws stays the current
    // one.
    ++index_;
    return true;
  }

  double progress() const override {
    const std::size_t total = report_.data.records.size();
    // An empty array counts as fully read, which avoids dividing zero by zero; one record handed
    // out of four gives 0.25.
    return total == 0 ? 1.0 : static_cast<double>(index_) / static_cast<double>(total);
  }

 private:
  const ReportModel &report_;
  std::size_t index_ = 0;
};

// A data file read through a stream, with its size for the progress.
class FileSource : public RecordSource {
 public:
  explicit FileSource(const std::string &path) : path_(path), in_(path, std::ios::binary) {
    if (!in_)
      fail(ErrorKind::Report, "cannot open the data file " + path + ": " + std::strerror(errno));
    struct stat info {};
    // For a pipe or another non-regular file size_ stays -1, and progress then answers that it is
    // unknown.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
  }

  double progress() const override {
    if (size_ <= 0) return -1.0;
    return static_cast<double>(consumed_) / static_cast<double>(size_);
  }

 protected:
  // The next byte, or -1 at the end.
  int get() {
    // Reads from the stream buffer directly, so the stream's state flags do not change and the end
    // shows only as -1. Bytes come back as 0 to 255, so none of them can be mistaken for the end.
    const int c = in_.rdbuf()->sbumpc();
    if (c == std::char_traits<char>::eof()) return -1;
    ++consumed_;
    return c;
  }
  int peek() {
    // The byte stays in the buffer and is not counted, so looking ahead does not move progress.
    const int c = in_.rdbuf()->sgetc();
    return c == std::char_traits<char>::eof() ? -1 : c;
  }

  std::string path_;
  std::ifstream in_;
  long long size_ = -1;
  long long consumed_ = 0;
  long long line_ = 0;  // of the record read last
};

// RFC 4180: fields separated by the delimiter, quoted fields may hold the
// delimiter, line breaks and doubled quotes; lines end in LF or CR LF. The
// first line names the columns; columns the report does not know are
// ignored.
class CsvSource : public FileSource {
 public:
  explicit CsvSource(const ReportModel &report) : FileSource(report.data.path), report_(report) {
    std::vector<std::string> header;
    if (!readRow(header))
      fail(ErrorKind::Report, path_ + ": the file is empty; it needs a header line");
    // Maps report columns to header fields: with columns id, name and the header name,x,id this
    // becomes {2, 0}, and x is ignored.
    positions_.assign(report.columns.size(), NoColumn);
    for (std::size_t i = 0; i < header.size(); ++i) {
      for (std::size_t c = 0; c < report.columns.size(); ++c) {
        // No break here: when the header repeats a name, its last field is the one used.
        if (report.columns[c].name == header[i]) positions_[c] = i;
      }
    }
    for (std::size_t c = 0; c < report.columns.size(); ++c) {
      if (positions_[c] == NoColumn)
        fail(ErrorKind::Report,
             path_ + ": the header line has no column \"" + report.columns[c].name + "\"");
    }
    // Counts the ignored columns too, since every data line must have as many fields as the
    // header.
    width_ = header.size();
  }

  bool next(Record &record) override {
    std::vector<std::string> &fields = fields_;
    do {
      if (!readRow(fields)) return false;
    } while (fields.size() == 1 && fields[0].empty());  // a blank line
    const std::string where = path_ + ": line " + std::to_string(line_);
    if (fields.size() != width_)
      fail(ErrorKind::Report, where + ": " + std::to_string(fields.size()) +
                                  " fields where the header has " + std::to_string(width_));
    // The loop below overwrites each slot, so values left from the caller's previous record need
    // no clearing.
    record.resize(report_.columns.size());
    for (std::size_t c = 0; c < report_.columns.size(); ++c) {
      record[c] = valueFromText(report_.columns[c].kind, fields[positions_[c]],
                                {where, report_.columns[c].name});
    }
    return true;
  }

 private:
  // Reads one record byte by byte. `quoted` means the reader is between quotes, `wasQuoted` that
  // the current field had them. The line a,"b ""c""" gives the two fields a and b "c".
  bool readRow(std::vector<std::string> &fields) {
    fields.clear();
    // Checked before line_ moves, so a line feed at the very end of the file does not produce an
    // extra empty row.
    if (peek() < 0) return false;
    ++line_;
    // Kept because an unclosed quote runs to the end of the file, where line_ no longer points at
    // the record that opened it.
    const long long firstLine = line_;
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (;;) {
      const int c = get();
      if (quoted) {
        if (c < 0)
          fail(ErrorKind::Report,
               path_ + ": line " + std::to_string(firstLine) + ": a quoted field is not closed");
        if (c == '"') {
          // Two quotes in a row stand for one literal quote; a single one ends the quoted part.
          if (peek() == '"') {
            field.push_back(static_cast<char>(get()));
          } else {
            quoted = false;
          }
        } else {
          if (c == '\n') ++line_;
          field.push_back(static_cast<char>(c));
        }
        continue;
      }
      if (c < 0 || c == '\n') {
        // Drops the carriage return of a last line that ends without a line feed; one that came
        // from inside quotes is data and stays.
        if (!field.empty() && field.back() == '\r' && !wasQuoted) field.pop_back();
        fields.push_back(std::move(field));
        return true;
      }
      if (c == '\r' && peek() == '\n') continue;
      if (c == report_.data.delimiter) {
        fields.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
      } else if (c == '"' && field.empty() && !wasQuoted) {
        quoted = true;
        wasQuoted = true;
      } else if (wasQuoted) {
        fail(ErrorKind::Report,
             path_ + ": line " + std::to_string(line_) + ": text after a closing quote");
      } else {
        // A quote after other text in an unquoted field is ordinary text: 5" stays 5".
        field.push_back(static_cast<char>(c));
      }
    }
  }

  const ReportModel &report_;
  std::vector<std::size_t> positions_;  // per report column: its field in a line
  std::size_t width_ = 0;
  std::vector<std::string> fields_;
};

// One JSON object per line; blank lines are skipped.
class JsonLinesSource : public FileSource {
 public:
  explicit JsonLinesSource(const ReportModel &report)
      : FileSource(report.data.path), report_(report) {}

  bool next(Record &record) override {
    std::string line;
    for (;;) {
      line.clear();
      int c = get();
      if (c < 0) return false;
      // A last line without a line feed also ends this loop and is still parsed; the following
      // call then returns false.
      for (; c >= 0 && c != '\n'; c = get()) line.push_back(static_cast<char>(c));
      // Blank lines are counted before they are skipped, so messages give the line's true place in
      // the file.
      ++line_;
      if (line.find_first_not_of(" \t\r") != std::string::npos) break;
    }
    const std::string where = path_ + ": line " + std::to_string(line_);
    nlohmann::json object;
    try {
      object = nlohmann::json::parse(line);
    } catch (const nlohmann::json::parse_error &error) {
      fail(ErrorKind::Report, where + ": not valid JSON: " + error.what());
    }
    recordFromJson(report_, object, record, where);
    return true;
  }

 private:
  const ReportModel &report_;
};

}  // namespace

void recordFromJson(const ReportModel &report, const nlohmann::json &object, Record &record,
                    const std::string &where) {
  if (!object.is_object()) fail(ErrorKind::Report, where + ": a record must be a JSON object");
  // Resets all columns first: keys absent from the object must read as nothing, not as values of
  // the previous record.
  record.assign(report.columns.size(), std::monostate{});
  for (const auto &[key, value] : object.items()) {
    std::size_t column = NoColumn;
    for (std::size_t c = 0; c < report.columns.size(); ++c) {
      if (report.columns[c].name == key) column = c;
    }
    if (column == NoColumn) fail(ErrorKind::Report, where + ": unknown column \"" + key + "\"");
    record[column] = valueFromJson(report.columns[column].kind, value, {where, key});
  }
}

std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report) {
  switch (report.data.source) {
    case DataSource::Inline:
      return std::make_unique<InlineSource>(report);
    case DataSource::Csv:
      return std::make_unique<CsvSource>(report);
    case DataSource::JsonLines:
      return std::make_unique<JsonLinesSource>(report);
  }
  // Reached for sources the switch does not name, such as Sqlite; the caller gets a null pointer.
  return nullptr;
}

}  // namespace sepfmt::host
