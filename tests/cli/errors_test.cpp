// Bad input and failing destinations: each gives its message and its exit
// code, and no failed export leaves a file under the target's name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

// A small valid report whose data is `data` (a JSON value) and whose
// sections are `sections`.
std::string report(
    const std::string &data,
    const std::string &sections =
        R"([{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}, {"column": "amount"}]}, {"kind": "footer"}])") {
  return R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "currency"}], "sections": )" +
         sections + R"(, "data": )" + data + "}";
}

const std::string GoodData = R"([{"name": "a", "amount": 1}, {"name": "b", "amount": 2}])";

struct ErrorCase {
  const char *name;
  std::string reportText;  // written to report.json unless empty
  std::vector<std::string> options;
  int exitCode;
  const char *message;
};

void PrintTo(const ErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class BadInput : public testing::TestWithParam<ErrorCase> {};

TEST_P(BadInput, NamesTheFaultAndExitsWithItsCode) {
  const ErrorCase &c = GetParam();
  const std::string dir = makeTempDir();
  const std::string reportPath = dir + "/report.json";
  if (!c.reportText.empty()) writeFile(reportPath, c.reportText);
  std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv"};
  for (const std::string &option : c.options) arguments.push_back(option == "DIR" ? dir : option);
  arguments.push_back(reportPath);
  const CommandResult result = runExport(arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  struct stat info {};
  EXPECT_NE(stat((dir + "/out.csv").c_str(), &info), 0) << "a failed export left its output";
  for (const std::string &name : listDir(dir))
    EXPECT_EQ(name.rfind(".out.csv", 0), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadInput,
    testing::Values(
        ErrorCase{"missing_report", "", {}, 3, "cannot open the report file"},
        ErrorCase{"malformed_json", "{\"columns\": [", {}, 3, "not valid JSON"},
        ErrorCase{"unknown_column",
                  report(GoodData, R"([{"kind": "detail", "fields": [{"column": "nmae"}]}])"),
                  {},
                  3,
                  "unknown column \"nmae\""},
        ErrorCase{"bad_value_in_data",
                  report(R"([{"name": "a", "amount": 1}, {"name": "b", "amount": "12,5"}])"),
                  {},
                  3,
                  "\"12,5\" is not a valid currency"},
        ErrorCase{
            "unknown_format", report(GoodData), {"--format", "xls"}, 2, "unknown format \"xls\""},
        ErrorCase{"separator_for_csv",
                  report(GoodData),
                  {"--separator", ";"},
                  2,
                  "--separator and --quote"},
        ErrorCase{"long_separator",
                  report(GoodData),
                  {"-f", "chr", "--separator", "12345678901234567"},
                  2,
                  "longer than 16 characters"},
        ErrorCase{"standard_quoting_without_quote",
                  report(GoodData),
                  {"-f", "chr", "--quote", "", "--standard"},
                  2,
                  "standard quoting needs a quote"},
        ErrorCase{"unknown_encoding",
                  report(GoodData),
                  {"--encoding", "NO-SUCH-CODE"},
                  2,
                  "unknown encoding"},
        ErrorCase{"plugin_without_entry_points",
                  report(GoodData),
                  {"--plugin", SEPFMT_MODULE_DIR "/sepfmtdeu.so"},
                  4,
                  "lacks the entry point RPXINITIALIZE"},
        ErrorCase{"plugin_not_a_module",
                  report(GoodData),
                  {"--plugin", SEPFMT_EXAMPLES_DIR "/sales.csv"},
                  4,
                  "cannot load the plug-in"},
        ErrorCase{"missing_plugin",
                  report(GoodData),
                  {"--plugin", "/nonexistent/sepfmt.so"},
                  4,
                  "plug-in not found"},
        ErrorCase{"missing_options_file",
                  report(GoodData),
                  {"--options", "/nonexistent.options"},
                  7,
                  "cannot open the options file"},
        ErrorCase{"incomplete_report",
                  report(GoodData, R"([{"kind": "header"}, {"kind": "footer"}])"),
                  {},
                  15,
                  "StatusNullPointer"},
        ErrorCase{
            "dialogs_without_terminal", report(GoodData), {"--dialogs"}, 8, "needs a terminal"}),
    [](const testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST(BadOutput, UnwritableDirectoryIsNamed) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", report(GoodData));
  const CommandResult result = runExport(
      {"--profile", dataPath("plain.ini"), "-o", dir + "/missing/out.csv", dir + "/report.json"});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_NE(result.err.find("cannot create the output file " + dir + "/missing/out.csv"),
            std::string::npos)
      << result.err;
}

// A full disk, both when the last buffer fails at the end and when the
// export fills the buffer many times over and fails in the middle.
TEST(BadOutput, FullDiskFailsTheExport) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/small.json", report(GoodData));
  std::string many = "[";
  for (int i = 0; i < 5000; ++i)
    many += std::string(i ? "," : "") + R"({"name": "record", "amount": 1234.5})";
  writeFile(dir + "/large.json", report(many + "]"));
  for (const char *name : {"small.json", "large.json"}) {
    const CommandResult result =
        runExport({"--profile", dataPath("plain.ini"), "-o", "/dev/full", dir + "/" + name});
    EXPECT_EQ(result.exitCode, 5) << name << ": " << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  }
}

// An export that fails after writing part of its output keeps the file that
// was there before, untouched, and leaves no temporary file.
TEST(BadOutput, FailedExportKeepsThePreviousFile) {
  const std::string dir = makeTempDir();
  std::string data = "name,amount\n";
  for (int i = 0; i < 3000; ++i) data += "record,1.5\n";
  data += "broken,x\n";
  writeFile(dir + "/data.csv", data);
  writeFile(dir + "/report.json",
            R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "number"}],
                "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "amount"}]}, {"kind": "footer"}],
                "data": {"csv": "data.csv"}})");
  writeFile(dir + "/out.csv", "previous export\r\n");
  const CommandResult result =
      runExport({"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv", dir + "/report.json"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.err.find("data.csv: line 3002"), std::string::npos) << result.err;
  EXPECT_EQ(readFile(dir + "/out.csv"), "previous export\r\n");
  EXPECT_EQ(listDir(dir).size(), 3u);
}

}  // namespace
}  // namespace sepfmt::test
