// Reports over a database query for the end-to-end tests: every column on
// the detail line, the data from the query.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sepfmt::test {

// `columns` as in a report file: [{"name": ..., "kind": ...}, ...].
nlohmann::json detailReport(const nlohmann::json &columns, const nlohmann::json &data);
// Writes `report` as DIR/report.json and returns its path.
std::string writeReport(const std::string &dir, const nlohmann::json &report);

// Runs sepfmt-export on `reportPath` with the plain regional settings and
// the report's own number and date formats, writing to `output`, which
// holds "old" before: a failed export must leave it so.
struct DatabaseExport {
  int exitCode;
  std::string out;  // the output file's content
  std::string err;
};
DatabaseExport exportToFile(const std::string &reportPath, const std::string &output,
                            const std::vector<std::string> &options = {},
                            const std::vector<std::string> &environment = {});

}  // namespace sepfmt::test
