// A build without the ODBC client: a report that asks for it is refused.
#include "host/sources/absent_client.h"
#include "host/sources/odbc_source.h"

namespace sepfmt::host {

std::unique_ptr<RecordSource> openOdbcSource(const ReportModel &report) {
  refuseAbsentClient(report, "ODBC", "SEPFMT_WITH_ODBC");
}

}  // namespace sepfmt::host
