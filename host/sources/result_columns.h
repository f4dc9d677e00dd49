// The columns of a query's result, or of a data file's header line, matched
// to the report's columns by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/report/report_model.h"

namespace sepfmt::host {

// For each report column, the position of the name in `names` that names
// it; names the report does not know are left out. Throws
// HostError(ErrorKind::Report), before any record is read, for a report
// column that `names` lacks (naming both lists) or has twice: "<source>:
// <holder> has two columns named "a"<renameHint>". `holder` says what holds
// the names ("the query", "the header line").
std::vector<std::size_t> matchColumnNames(const ReportModel &report,
                                          const std::vector<std::string_view> &names,
                                          std::string_view source, std::string_view holder,
                                          std::string_view renameHint = {});

// The same for a query's result columns.
std::vector<std::size_t> matchResultColumns(const ReportModel &report,
                                            const std::vector<std::string> &resultNames,
                                            std::string_view source);

}  // namespace sepfmt::host
