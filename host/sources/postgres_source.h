// Records from a query on a PostgreSQL server through libpq, received a row
// at a time (single-row mode), so that memory stays flat however many rows
// the query yields.
#pragma once

#include <memory>

#include "host/sources/record_ranges.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

// Connects with the report's connection text (empty: libpq's environment,
// PGHOST, PGDATABASE, PGPASSFILE, ...) and starts the query. Throws
// HostError: ErrorKind::DatabaseOpen for a server that cannot be reached or
// refuses the login, ErrorKind::DatabaseQuery for a query it refuses,
// ErrorKind::Report for a report column the query lacks. No message holds
// the connection's password.
std::unique_ptr<RecordSource> openPostgresSource(const ReportModel &report);

// How a query with a "key" is read: in ranges of its key on connections
// that share one snapshot, or, when they would not pay or the key cannot
// be cut (it is of no integer type, the result has fewer than two ranges'
// worth of keys), whole on one connection. Exactly one is set.
struct PostgresReading {
  std::unique_ptr<RecordRanges> ranges;
  std::unique_ptr<RecordSource> whole;
};

// Ranges of about `rangeRows` keys each (at most MaxKeyRanges of them),
// from the smallest key to the largest, for a report whose "key" is set;
// read whole when there would be fewer than `leastRanges` (at least 2).
// Throws as openPostgresSource does, and HostError(ErrorKind::DatabaseRead)
// when a row's key is null.
PostgresReading openPostgresReading(const ReportModel &report, std::size_t rangeRows,
                                    std::size_t leastRanges = 2);

inline constexpr std::size_t MaxKeyRanges = 4096;

}  // namespace sepfmt::host
