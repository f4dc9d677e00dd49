// The jobs that pay on a report's data: one for every DataBytesPerExtraJob
// of a data file beyond the first, up to the cores; one where the data's
// size is not known or the report runs as one job.
#include "host/driver/job_budget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/report/report_parser.h"

namespace sepfmt::host {
namespace {

// A report over a data file of `bytes` bytes (sparse: its size is what counts).
ReportModel reportOver(const std::string &fileName, const std::string &dataKey,
                       unsigned long long bytes) {
  const std::string dir = testing::TempDir() + "/sepfmt_job_budget_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/" + fileName;
  std::filesystem::remove(path);
  { std::ofstream create(path); }
  std::filesystem::resize_file(path, bytes);
  return parseReport({{"columns", {{{"name", "name"}}}},
                      {"sections", nlohmann::json::array()},
                      {"data", {{dataKey, fileName}}}},
                     dir + "/report.json");
}

TEST(JobsThatPay, OnePerPartOfTheDataFileUpToTheCores) {
  struct Case {
    unsigned long long bytes;
    unsigned cores;
    unsigned jobs;
  };
  const Case cases[] = {{0, 15, 1},
                        {DataBytesPerExtraJob - 1, 15, 1},
                        {DataBytesPerExtraJob, 15, 2},
                        {7 * DataBytesPerExtraJob + 1, 15, 8},
                        {100 * DataBytesPerExtraJob, 15, 15},
                        {100 * DataBytesPerExtraJob, 3, 3},
                        {100 * DataBytesPerExtraJob, 2, 2},
                        {DataBytesPerExtraJob - 1, 2, 1},
                        {100 * DataBytesPerExtraJob, 1, 1},
                        {100 * DataBytesPerExtraJob, 0, 1}};
  for (const Case &c : cases) {
    for (const auto &[file, key] : {std::pair{"data.csv", "csv"}, {"data.jsonl", "jsonl"}}) {
      SCOPED_TRACE(std::to_string(c.bytes) + " bytes of " + key + ", " + std::to_string(c.cores) +
                   " cores");
      ReportModel model = reportOver(file, key, 0);
      std::filesystem::resize_file(model.data.path, c.bytes);
      EXPECT_EQ(jobsThatPay(model, c.cores), c.jobs);
    }
  }
}

TEST(JobsThatPay, OneWhereTheDataIsNotAFileOfKnownSize) {
  ReportModel model = reportOver("data.csv", "csv", 0);
  std::filesystem::resize_file(model.data.path, 100 * DataBytesPerExtraJob);
  model.gridMode = true;
  EXPECT_EQ(jobsThatPay(model, 15), 1u) << "a grid report";
  model.gridMode = false;
  model.data.source = DataSource::Sqlite;
  EXPECT_EQ(jobsThatPay(model, 15), 1u) << "a database query";
  model.data.source = DataSource::Csv;
  model.data.path = "/dev/stdin";
  EXPECT_EQ(jobsThatPay(model, 15), 1u) << "a pipe or a device";
}

}  // namespace
}  // namespace sepfmt::host
