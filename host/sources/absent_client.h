// A report whose rows come from a database client that this build of
// sepfmt-export left out.
#pragma once

#include "host/report/report_model.h"

namespace sepfmt::host {

// Refuses the report (ErrorKind::Usage), naming the database and the build
// option that builds its client in.
[[noreturn]] void refuseAbsentClient(const ReportModel &report, const char *database,
                                     const char *buildOption);

}  // namespace sepfmt::host
