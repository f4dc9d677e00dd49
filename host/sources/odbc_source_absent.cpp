// A build without the ODBC client: a report that asks for it is refused.
#include "host/report/absent_client.h"
#include "host/report/odbc_source.h"

namespace sepfmt::host {

std::unique_ptr<RecordSource> openOdbcSource(const ReportModel &report) {
  refuseAbsentClient(report, "ODBC", "SEPFMT_WITH_ODBC");
}

}  // namespace sepfmt::host
