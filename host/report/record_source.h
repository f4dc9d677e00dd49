// The records of a report, one at a time: from the report file itself, or
// streamed from a CSV or JSON Lines file or a database query so that memory
// stays flat however long the data is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/report/report_model.h"

namespace sepfmt::host {

// How many bytes a data file reader takes at a time (a longer record
// makes it take more).
inline constexpr std::size_t DataBlockSize = 256 * 1024;

// One value per column of the report, in column order.
using Record = std::vector<Value>;

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The next record into `record`; false when there is none. Throws
  // HostError(ErrorKind::Report) for a malformed record.
  virtual bool next(Record &record) = 0;
  // How far the source has been read, 0 to 1; negative when unknown.
  virtual double progress() const = 0;
};

std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report);

// Fills `record` from a JSON object whose keys are column names; a column
// without a key is nothing. Throws for an unknown key or a bad value.
void recordFromJson(const ReportModel &report, const nlohmann::json &object, Record &record,
                    const ValuePlace &where);

}  // namespace sepfmt::host
