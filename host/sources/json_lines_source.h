// A JSON Lines data file's records, one JSON object a line: read from a
// line start or parsed from a piece.
#pragma once

#include <memory>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// The records of the report's JSON Lines data file from `from` on.
std::unique_ptr<RecordSource> openJsonLinesSource(const ReportModel &report,
                                                  const DataFilePlace &from);
// The readers of the file from any line start.
std::unique_ptr<DataFileReaders> openJsonLinesReaders(const ReportModel &report);

}  // namespace sepfmt::host
