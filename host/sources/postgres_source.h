// Records from a query on a PostgreSQL server through libpq, received a row
// at a time (single-row mode), so that memory stays flat however many rows
// the query yields.
#pragma once

#include <memory>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// Connects with the report's connection text (empty: libpq's environment,
// PGHOST, PGDATABASE, PGPASSFILE, ...) and starts the query. Throws
// HostError: ErrorKind::DatabaseOpen for a server that cannot be reached or
// refuses the login, ErrorKind::DatabaseQuery for a query it refuses,
// ErrorKind::Report for a report column the query lacks. No message holds
// the connection's password.
std::unique_ptr<RecordSource> openPostgresSource(const ReportModel &report);

}  // namespace sepfmt::host
