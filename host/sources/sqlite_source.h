// Records from a query on an SQLite database file, one row a step, so that
// memory stays flat however many rows the query yields.
#pragma once

#include <memory>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// Opens the database read-only and prepares the report's query. Throws
// HostError: ErrorKind::DatabaseOpen for a file that cannot be opened or is
// no database, ErrorKind::DatabaseQuery for a query SQLite refuses,
// ErrorKind::Report for a report column the query lacks.
std::unique_ptr<RecordSource> openSqliteSource(const ReportModel &report);

}  // namespace sepfmt::host
