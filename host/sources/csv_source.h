// A CSV data file's records: read from a line start or parsed from a
// piece, after the header line that names the columns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// The records of the report's CSV data file; reads its header line.
std::unique_ptr<RecordSource> openCsvSource(const ReportModel &report);
// The readers of the file from any line start; reads its header line.
std::unique_ptr<DataFileReaders> openCsvReaders(const ReportModel &report);

}  // namespace sepfmt::host
