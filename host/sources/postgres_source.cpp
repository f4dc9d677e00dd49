/*
 * Opens a report's query as a record source: it connects, prepares and checks the query, then
 * gives the session to PostgresRows, which sends it.
 */
#include "host/sources/postgres_source.h"

#include "host/sources/postgres_rows.h"
#include "host/sources/postgres_session.h"

namespace sepfmt::host {

std::unique_ptr<RecordSource> openPostgresSource(const ReportModel &report) {
  auto session = std::make_unique<PostgresSession>(report);
  prepareReadingQuery(*session, QueryStatement, report.data.query);
  // PostgresRows keeps a reference to `report`, which must therefore outlive the source.
  return std::make_unique<PostgresRows>(report, std::move(session), QueryStatement,
                                        std::vector<std::string>{});
}

}  // namespace sepfmt::host
