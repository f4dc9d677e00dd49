// The columns of a query's result matched to the report's columns by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/report/report_model.h"

namespace sepfmt::host {

// For each report column, the position of the result column of its name.
// Result columns the report does not name are left out. Throws
// HostError(ErrorKind::Report), before any row is read, for a report column
// the result lacks (naming both lists) or has twice.
std::vector<std::size_t> matchResultColumns(const ReportModel &report,
                                            const std::vector<std::string> &resultNames,
                                            std::string_view source);

}  // namespace sepfmt::host
