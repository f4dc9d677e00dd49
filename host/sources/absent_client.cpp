#include "host/sources/absent_client.h"

#include "host/core/host_error.h"

namespace sepfmt::host {

void refuseAbsentClient(const ReportModel &report, const char *database, const char *buildOption) {
  const std::string refusal =
      ", and this sepfmt-export was built without its client (build it with -D";
  fail(ErrorKind::Usage,
       report.path + ": the report's data comes from " + database + refusal + buildOption + "=ON)");
}

}  // namespace sepfmt::host
