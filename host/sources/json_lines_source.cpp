#include "host/sources/json_lines_source.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "host/core/input_file.h"
#include "host/sources/data_file_source.h"
#include "host/values/json_reader.h"

namespace sepfmt::host {

namespace {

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

std::unique_ptr<RecordSource> openJsonLinesSource(const ReportModel &report,
                                                  const DataFilePlace &from) {
  return std::make_unique<JsonLinesSource>(report, from);
}

std::unique_ptr<DataFileReaders> openJsonLinesReaders(const ReportModel &report) {
  return std::make_unique<JsonLinesReaders>(report);
}

}  // namespace sepfmt::host
