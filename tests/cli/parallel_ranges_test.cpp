// The parallel export in ranges against the export on one job: every
// report of the examples and the test data, every job count from 1 to 16,
// ranges down to one record, give the same bytes, messages and exit code;
// and a running sum that overflows fails at the record where one job
// fails, wherever the ranges are cut around it.
#include <gtest/gtest.h>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

// Under the memory check every command runs in valgrind: the sweeps then
// take their ends.
template <typename T>
std::vector<T> sweep(std::vector<T> whole, std::vector<T> underMemoryCheck) {
  return exportIsWrapped() ? underMemoryCheck : whole;
}

void expectSameOutcome(const CommandResult &result, const CommandResult &oneJob) {
  EXPECT_EQ(result.exitCode, oneJob.exitCode);
  EXPECT_EQ(result.err, oneJob.err);
  EXPECT_EQ(result.out, oneJob.out);
}

CommandResult exportIn(const std::string &jobs, const std::string &rangeBytes,
                       const std::string &rangeRecords, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(),
                   {"--jobs", jobs, "--piece-bytes", rangeBytes, "--chunk-records", rangeRecords});
  return runExport(arguments);
}

// Runs of `jobs` against one job, for every range size given.
void expectEveryJobCountAsOne(const std::vector<std::string> &arguments) {
  const CommandResult oneJob = runExport([&] {
    std::vector<std::string> one = {"--jobs", "1"};
    one.insert(one.end(), arguments.begin(), arguments.end());
    return one;
  }());
  ASSERT_FALSE(oneJob.out.empty()) << oneJob.err;
  std::vector<std::string> jobCounts;
  for (int jobs = 1; jobs <= 16; ++jobs) jobCounts.push_back(std::to_string(jobs));
  for (const std::string &jobs : sweep<std::string>(jobCounts, {"2", "16"})) {
    // One record a range (one byte, one record), and a few.
    SCOPED_TRACE("--jobs " + jobs);
    expectSameOutcome(exportIn(jobs, "1", "1", arguments), oneJob);
  }
  for (const std::string &jobs : sweep<std::string>({"2", "3", "7", "16"}, {"3"})) {
    for (const auto &[bytes, records] : sweep<std::pair<std::string, std::string>>(
             {{"23", "2"}, {"100", "5"}, {"5000", "1024"}}, {{"100", "5"}})) {
      SCOPED_TRACE("--jobs " + jobs + " --piece-bytes " + bytes + " --chunk-records " + records);
      expectSameOutcome(exportIn(jobs, bytes, records, arguments), oneJob);
    }
  }
}

struct ReportCase {
  const char *name;
  std::string report;
  const char *profile;
  std::vector<std::string> options = {};
};

void PrintTo(const ReportCase &c, std::ostream *os) {
  *os << c.name;
}

class EveryReport : public testing::TestWithParam<ReportCase> {};

TEST_P(EveryReport, ExportsInRangesAsOneJob) {
  const ReportCase &c = GetParam();
  std::vector<std::string> arguments = {"--profile", dataPath(c.profile)};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back(c.report);
  expectEveryJobCountAsOne(arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, EveryReport,
    testing::Values(ReportCase{"sales", examplePath("sales.json"), "plain.ini"},
                    ReportCase{"sales_standard",
                               examplePath("sales.json"),
                               "german.ini",
                               {"--standard", "--header-row"}},
                    ReportCase{"contacts", examplePath("contacts.json"), "plain.ini"},
                    ReportCase{"contacts_options",
                               examplePath("contacts.json"),
                               "german.ini",
                               {"--options", examplePath("contacts.options")}},
                    ReportCase{"hours", examplePath("hours.json"), "plain.ini"},
                    ReportCase{"quarterly_grid", examplePath("quarterly.json"), "plain.ini"},
                    ReportCase{"features", dataPath("features.json"), "german.ini"},
                    ReportCase{"repeat", dataPath("repeat.json"), "plain.ini"},
                    ReportCase{"grid_groups", dataPath("grid_groups.json"), "plain.ini"},
                    ReportCase{"chunked", dataPath("chunked.json"), "plain.ini"}),
    [](const testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

// The report of chunked.json (two group levels, summaries of every function
// over groups and over the report, running and at boundaries, in every
// kind of section) over a CSV file, so that its records come in byte
// ranges: groups of every length, empty amounts, a group that comes back.
TEST(EveryReport, GroupsAndSummariesInByteRangesExportAsOneJob) {
  std::string report = readFile(dataPath("chunked.json"));
  report = report.substr(0, report.find("\"data\"")) + R"("data": {"csv": "data.csv"}})";
  std::string data = "region,city,n,amount\n";
  for (int i = 1; i <= 120; ++i) {
    const int region = i < 100 ? i / 40 : 0;  // region 0 comes back at the end
    const std::string amount = i % 9 == 0 ? "" : std::to_string(i * 37 % 1000) + ".25";
    data += "R" + std::to_string(region) + ",C" + std::to_string(i / (1 + i % 5)) + "," +
            std::to_string(i % 50) + "," + amount + "\n";
  }
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", report);
  writeFile(dir + "/data.csv", data);
  expectEveryJobCountAsOne({"--profile", dataPath("plain.ini"), dir + "/report.json"});
}

// A running sum overflows. Within one range, across the cut between two,
// or only in a range's own sum (the values before it bring the running sum
// back): every cut gives the one-job failure, its bytes before it and its
// exit code, also when the output fails first.
TEST(ParallelSummaries, AnOverflowingSumFailsWhereOneJobFails) {
  const std::string big = "9000000000000000000000000000000000000";
  const std::string report =
      R"({"columns": [{"name": "name"}, {"name": "n", "kind": "number"}],
      "sections": [{"kind": "header"},
                   {"kind": "detail", "fields": [{"column": "name"}, {"column": "n"},
                                                 {"summary": "sum", "column": "n"}]},
                   {"kind": "footer", "fields": [{"summary": "sum", "column": "n"}]}],
      "data": {"csv": "data.csv"}})";
  struct Case {
    const char *name;
    std::vector<std::string> values;  // per record, then small ones
  };
  std::vector<Case> cases;
  for (const int at : {1, 2, 3, 5, 8, 13, 39}) {
    // Records 1..at-1 small, then two large ones: the second overflows.
    std::vector<std::string> values(static_cast<std::size_t>(at), "1");
    values.back() = big;
    values.push_back(big);
    cases.push_back({"overflow", values});
  }
  // -big, big, big, -big, ...: the running sum stays within range, while a
  // range holding "big, big" alone would overflow.
  cases.push_back({"cancelling", {"-" + big, big, big, "-" + big, "-" + big, big, big, "1"}});
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", report);
  for (const Case &c : cases) {
    std::string data = "name,n\n";
    for (std::size_t i = 0; i < c.values.size(); ++i)
      data += "r" + std::to_string(i + 1) + "," + c.values[i] + "\n";
    for (int i = 0; i < 40; ++i) data += "s,1\n";
    writeFile(dir + "/data.csv", data);
    for (const std::string output : {"-", "/dev/full"}) {
      const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o", output,
                                                  dir + "/report.json"};
      std::vector<std::string> one = {"--jobs", "1"};
      one.insert(one.end(), arguments.begin(), arguments.end());
      const CommandResult oneJob = runExport(one);
      if (std::string(c.name) == "overflow" && output == "-") {
        EXPECT_EQ(oneJob.exitCode, 3) << oneJob.err;
      }
      for (const std::string &jobs : sweep<std::string>({"2", "5", "16"}, {"5"})) {
        for (const std::string &bytes : sweep<std::string>({"1", "30", "61", "100"}, {"1"})) {
          SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.values.size()) +
                       " records) -o " + output + " --jobs " + jobs + " --piece-bytes " + bytes);
          expectSameOutcome(exportIn(jobs, bytes, "1024", arguments), oneJob);
        }
      }
    }
  }
}

}  // namespace
}  // namespace sepfmt::test
