// A build without the SQLite client: a report that asks for it is refused.
#include "host/sources/absent_client.h"
#include "host/sources/sqlite_source.h"

namespace sepfmt::host {

std::unique_ptr<RecordSource> openSqliteSource(const ReportModel &report) {
  refuseAbsentClient(report, "SQLite", "SEPFMT_WITH_SQLITE");
}

}  // namespace sepfmt::host
