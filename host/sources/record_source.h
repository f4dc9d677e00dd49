// The records of a report, one at a time: from the report file itself, or
// streamed from a CSV or JSON Lines file or a database query so that memory
// stays flat however long the data is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/report/report_model.h"
#include "host/sources/database_value.h"

namespace sepfmt::host {

// How many bytes a data file reader takes at a time (a longer record
// makes it take more).
inline constexpr std::size_t DataBlockSize = 256 * 1024;

// One value per column of the report, in column order.
using Record = std::vector<Value>;

// A column of a query's result: its name and what the database says its
// values are (Text where it says nothing more).
struct ResultColumn {
  std::string name;
  DatabaseType type = DatabaseType::Text;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The next record into `record`; false when there is none. Throws
  // HostError(ErrorKind::Report) for a malformed record.
  virtual bool next(Record &record) = 0;
  // How far the source has been read, 0 to 1; negative when unknown.
  virtual double progress() const = 0;
  // A query's every result column, in the result's order; none for a data
  // file. A source may read its first row for it, so it is asked of a
  // source that is read no further.
  virtual std::vector<ResultColumn> resultColumns() { return {}; }
};

std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report);

// Where a line of a data file starts: its offset, and the lines before it.
struct DataFilePlace {
  long long offset = 0;
  long long lines = 0;
};

// Bytes of a data file from a line start on, read ahead to be parsed apart.
struct DataPiece {
  std::vector<char> bytes;
  DataFilePlace from;
  long long fileSize = -1;
  bool last = false;  // the file ends with it
};

// Thrown by a piece's source for a record that runs on past the piece: the
// piece ended inside it. `at` is where that record starts.
struct PieceOverrun {
  DataFilePlace at;
};

// A CSV or JSON Lines file's records from any line start: read from the
// file, or parsed from a piece. A CSV file's header line is read when they
// are opened, with its errors.
class DataFileReaders {
 public:
  virtual ~DataFileReaders() = default;
  // The line start of the first record.
  virtual DataFilePlace recordsStart() const = 0;
  // The byte between which a line feed starts no line; '\0' for none.
  virtual char quote() const = 0;
  // The records from `place` to the end of the file.
  virtual std::unique_ptr<RecordSource> from(const DataFilePlace &place) const = 0;
  // The records of `piece`; next() throws PieceOverrun at a record that
  // the piece does not hold whole.
  virtual std::unique_ptr<RecordSource> piece(DataPiece &&piece) const = 0;
};

// Null for a report whose records come from no data file.
std::unique_ptr<DataFileReaders> openDataFileReaders(const ReportModel &report);

// The column names of the header line of a report's CSV data file, as
// they stand; the report's own columns play no part.
std::vector<std::string> csvHeader(const ReportModel &report);

// Fills `record` from a JSON object whose keys are column names; a column
// without a key is nothing. Throws for an unknown key or a bad value.
void recordFromJson(const ReportModel &report, const nlohmann::json &object, Record &record,
                    const ValuePlace &where);

}  // namespace sepfmt::host
