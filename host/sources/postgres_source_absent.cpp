// A build without the PostgreSQL client: a report that asks for it is refused.
#include "host/sources/absent_client.h"
#include "host/sources/postgres_source.h"

namespace sepfmt::host {

std::unique_ptr<RecordSource> openPostgresSource(const ReportModel &report) {
  refuseAbsentClient(report, "PostgreSQL", "SEPFMT_WITH_POSTGRES");
}

PostgresReading openPostgresReading(const ReportModel &report, std::size_t /*rangeRows*/,
                                    std::size_t /*leastRanges*/) {
  refuseAbsentClient(report, "PostgreSQL", "SEPFMT_WITH_POSTGRES");
}

}  // namespace sepfmt::host
