/*
 * Builds a report over a database query, writes it to a folder and runs the exporter on it. The
 * JSON from detailReport goes to writeReport, whose path goes to exportToFile.
 */
#include "database_reports.h"

#include <fstream>

#include "command_runner.h"

namespace sepfmt::test {

nlohmann::json detailReport(const nlohmann::json &columns, const nlohmann::json &data) {
  nlohmann::json fields = nlohmann::json::array();
  // Each column needs a "name"; its kind stays in "columns" alone.
  for (const nlohmann::json &column : columns) fields.push_back({{"column", column["name"]}});
  return {{"columns", columns},
          {"sections",
           {{{"kind", "header"}}, {{"kind", "detail"}, {"fields", fields}}, {{"kind", "footer"}}}},
          {"data", data}};
}

std::string writeReport(const std::string &dir, const nlohmann::json &report) {
  const std::string path = dir + "/report.json";
  writeFile(path, report.dump(2));
  return path;
}

DatabaseExport exportToFile(const std::string &reportPath, const std::string &output,
                            const std::vector<std::string> &options,
                            const std::vector<std::string> &environment) {
  writeFile(output, "old");
  std::vector<std::string> arguments = {
      "--profile", dataPath("plain.ini"), "--same-number-formats", "--same-date-formats", "-o",
      output};
  arguments.insert(arguments.end(), options.begin(), options.end());
  // The report path comes last, after the caller's options.
  arguments.push_back(reportPath);
  const CommandResult result = runExport(arguments, environment);
  // The output is read whatever the exit code, so a caller can see whether "old" survived a
  // failure.
  return {result.exitCode, readFile(output), result.err};
}

}  // namespace sepfmt::test
