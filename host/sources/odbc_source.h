// Records from a query over ODBC: unixODBC and a driver registered with it
// (MariaDB's, PostgreSQL's, SQLite's or a vendor's), the rows fetched in
// blocks bound column by column, so that memory stays flat however many
// rows the query yields.
#pragma once

#include <memory>

#include "host/sources/record_source.h"

namespace sepfmt::host {

// Connects with the report's connection text ("Driver=...;..." or
// "DSN=...;..."), makes the session read-only, prepares and describes the
// query, refusing one without result columns before it runs, and runs it.
// Throws HostError: ErrorKind::Usage for a connection text that names a
// library or a keyword a report may not give; ErrorKind::DatabaseOpen for a
// driver or server that cannot be reached or refuses the login;
// ErrorKind::DatabaseQuery for a query it refuses; ErrorKind::Report for a
// report column the query lacks or has in a type no report value holds.
// Each message carries the driver's SQLSTATE and words, never a password.
std::unique_ptr<RecordSource> openOdbcSource(const ReportModel &report);

}  // namespace sepfmt::host
