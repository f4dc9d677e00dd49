/*
 * Stops with a usage error when a report's data needs a database client that this build lacks,
 * naming the build option that adds it.
 */
#include "host/report/absent_client.h"

#include "host/core/host_error.h"

namespace sepfmt::host {

void refuseAbsentClient(const ReportModel &report, const char *database, const char *buildOption) {
  fail(ErrorKind::Usage, report.path + ": the report's data comes from " + database +
                             ", and this sepfmt-export was built without its client (build it "
                             "with -D" + buildOption + "=ON)");
}

}  // namespace sepfmt::host
