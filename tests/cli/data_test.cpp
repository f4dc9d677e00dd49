// Data arrives as written: numbers exact from every source, the files a
// spreadsheet writes, the longest value the plug-in takes; a header row
// and the regional presets as spreadsheet and data users want them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

struct DataCase {
  const char *name;
  std::string reportText;  // report.json
  std::string fileName;    // a data file beside it, when not empty
  std::string fileText;
  std::vector<std::string> options;  // without --regional, the plain profile is used
  std::string expected;
  const char *warning = nullptr;  // what standard error says, if anything
};

void PrintTo(const DataCase &c, std::ostream *os) {
  *os << c.name;
}

class DataAsWritten : public testing::TestWithParam<DataCase> {};

TEST_P(DataAsWritten, ComesOutAsExpected) {
  const DataCase &c = GetParam();
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", c.reportText);
  if (!c.fileName.empty()) writeFile(dir + "/" + c.fileName, c.fileText);
  std::vector<std::string> arguments;
  if (std::find(c.options.begin(), c.options.end(), "--regional") == c.options.end())
    arguments = {"--profile", dataPath("plain.ini")};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back(dir + "/report.json");
  const CommandResult result = runExport(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, c.expected);
  if (c.warning == nullptr)
    EXPECT_EQ(result.err, "");
  else
    EXPECT_NE(result.err.find(std::string("warning: ") + c.warning), std::string::npos)
        << result.err;
}

// A report of the column "v", written with nine decimals and no
// thousands separator as the report shows it, from `data`.
std::string exactReport(const std::string &data) {
  return R"({"columns": [{"name": "v", "kind": "number", "format": {"decimals": 9, "thousands": ""}}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "v"}]}, {"kind": "footer"}],
    "data": )" +
         data + "}";
}
const std::string ExactNumbers = R"([{"v": 12345678901234567.89}, {"v": 99999999999999999999},
    {"v": 1234567890.123456789}, {"v": -0.000000001}])";
const std::string ExactLines =
    "12345678901234567.890000000\r\n99999999999999999999.000000000\r\n"
    "1234567890.123456789\r\n-0.000000001\r\n";

// A text column "name" and a number column "amount", from `data`.
std::string plainReport(const std::string &data) {
  return R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "number"}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}, {"column": "amount"}]},
                 {"kind": "footer"}],
    "data": )" +
         data + "}";
}

// Titles of every kind of field: its own, its column's, a summary's; a
// skipped field and a hidden section have none, a repeated detail has
// them twice.
const std::string TitledReport = R"({"columns": [{"name": "a", "title": "Alpha"}, {"name": "b"}],
    "sections": [{"kind": "header", "fields": [{"constant": "R", "title": "Report"}]},
                 {"kind": "detail", "repeat": 2,
                  "fields": [{"column": "a"}, {"column": "b", "skip": true}, {"summary": "count"}]},
                 {"kind": "footer"}, {"kind": "trailing", "visible": false, "fields": [{"column": "b"}]}],
    "data": [{"a": "x", "b": "y"}]})";

// A number column "v" that the report shows with a decimal comma and
// `decimals` decimals, from `data`.
std::string decimalCommaReport(int decimals, const std::string &data) {
  return R"({"columns": [{"name": "v", "kind": "number", "format": {"decimals": )" +
         std::to_string(decimals) + R"(, "decimal": ",", "thousands": ""}}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "v"}]}, {"kind": "footer"}],
    "data": )" +
         data + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Data, DataAsWritten,
    testing::Values(
        // Under regional settings with a decimal point, a report's decimal comma
        // with three decimals reads as a thousands separator: said; with two it
        // stays, and the number is quoted where the separator is a comma.
        DataCase{"report_decimal_comma_like_thousands",
                 decimalCommaReport(3, R"([{"v": 1.25}])"),
                 "",
                 "",
                 {"--same-number-formats"},
                 "1250\r\n",
                 "the report shows numbers with a decimal comma and three decimals"},
        // Regional settings with a decimal comma, and standard quoting, keep
        // every comma of a number: nothing is lost, nothing said.
        DataCase{"report_decimal_comma_kept_by_a_regional_decimal_comma",
                 decimalCommaReport(3, R"([{"v": 1.25}])"),
                 "",
                 "",
                 {"--regional", "de", "--same-number-formats"},
                 "\"1,250\"\r\n"},
        DataCase{"report_decimal_comma_kept_by_standard_quoting",
                 decimalCommaReport(3, R"([{"v": 1.25}])"),
                 "",
                 "",
                 {"--standard", "--same-number-formats"},
                 "\"1,250\"\r\n"},
        DataCase{"report_decimal_comma_kept",
                 decimalCommaReport(2, R"([{"v": 1.25}])"),
                 "",
                 "",
                 {"--same-number-formats"},
                 "\"1,25\"\r\n"},
        DataCase{"json_numbers_exact",
                 exactReport(ExactNumbers),
                 "",
                 "",
                 {"--same-number-formats"},
                 ExactLines},
        DataCase{"jsonl_numbers_exact",
                 exactReport(R"({"jsonl": "data.jsonl"})"),
                 "data.jsonl",
                 "{\"v\": 12345678901234567.89}\n{\"v\": 99999999999999999999}\n"
                 "{\"v\": 1234567890.123456789}\n{\"v\": -0.000000001}\n",
                 {"--same-number-formats"},
                 ExactLines},
        DataCase{"json_number_in_a_text_column",
                 plainReport(R"([{"name": 1.50, "amount": 2}])"),
                 "",
                 "",
                 {},
                 "\"1.50\",2.00\r\n"},
        // A spreadsheet's "CSV UTF-8" begins with a byte-order mark.
        DataCase{"csv_with_a_byte_order_mark",
                 plainReport(R"({"csv": "data.csv"})"),
                 "data.csv",
                 "\xEF\xBB\xBFname,amount\nZ\xC3\xBCrich,1\n",
                 {},
                 "\"Z\xC3\xBCrich\",1.00\r\n"},
        DataCase{"csv_quoted_field_and_cr_at_the_end",
                 plainReport(R"({"csv": "data.csv"})"),
                 "data.csv",
                 "amount,name\n1,\"a\"\r",
                 {},
                 "\"a\",1.00\r\n"},
        DataCase{"value_of_65535_bytes",
                 plainReport(R"({"csv": "data.csv"})"),
                 "data.csv",
                 "name,amount\n" + std::string(65535, 'x') + ",1\n",
                 {},
                 "\"" + std::string(65535, 'x') + "\",1.00\r\n"},
        // Records out of group order: exported as they come, with a word.
        DataCase{"group_key_comes_back",
                 R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "number"}],
                     "groups": [{"key": "name"}],
                     "sections": [{"kind": "header"}, {"kind": "groupHeader", "level": 1},
                                  {"kind": "detail", "fields": [{"column": "name"}]},
                                  {"kind": "groupFooter", "level": 1, "boundaryOnly": true,
                                   "fields": [{"summary": "sum", "column": "amount", "over": "group"}]},
                                  {"kind": "footer"}],
                     "data": [{"name": "a", "amount": 1}, {"name": "b", "amount": 2},
                              {"name": "a", "amount": 3}, {"name": "b", "amount": 4}]})",
                 "",
                 "",
                 {},
                 "\"a\",1.00\r\n\"b\",2.00\r\n\"a\",3.00\r\n\"b\",4.00\r\n",
                 "data record 3: the group of level 1 (name a) begins again after it ended (and "
                 "1 more); the records must come in group order"},
        // The header row, by the plug-in in the export's own form.
        DataCase{"header_row_csv",
                 TitledReport,
                 "",
                 "",
                 {"--header-row"},
                 "\"Report\",\"Alpha\",\"count\",\"Alpha\",\"count\"\r\n\"R\",\"x\",1,\"x\",1\r\n"},
        DataCase{"header_row_chr",
                 TitledReport,
                 "",
                 "",
                 {"--header-row", "-f", "chr", "--separator", ";", "--quote", "'"},
                 "'Report';'Alpha';'count';'Alpha';'count'\r\n'R';'x';1;'x';1\r\n"},
        DataCase{"header_row_tsv",
                 TitledReport,
                 "",
                 "",
                 {"--header-row", "-f", "tsv"},
                 "\"Report\"\t\"Alpha\"\t\"count\"\t\"Alpha\"\t\"count\"\r\n"
                 "\"R\"\t\"x\"\t1\t\"x\"\t1\r\n"},
        // An empty title is a title: the column's name stands only for a missing one.
        DataCase{"header_row_empty_column_title",
                 R"({"columns": [{"name": "a", "title": ""}, {"name": "b"}],
                     "sections": [{"kind": "header"}, {"kind": "footer"},
                                  {"kind": "detail", "fields": [{"column": "a"}, {"column": "b"}]}],
                     "data": [{"a": "x", "b": "y"}]})",
                 "",
                 "",
                 {"--header-row"},
                 "\"\",\"b\"\r\n\"x\",\"y\"\r\n"},
        // The regional presets shipped with the command.
        DataCase{"regional_iso",
                 readFile(examplePath("sales.json")),
                 "sales.csv",
                 readFile(examplePath("sales.csv")),
                 {"--regional", "iso"},
                 "\"East\",\"Boston\",2024-01-05,\"Widget\",3,1234.50,,,\r\n"
                 "\"East\",\"Boston\",2024-02-11,\"Gadget\",1,-20.00,1214.50,,\r\n"
                 "\"East\",\"New York\",2024-01-20,\"Widget\",10,4115.00,4115.00,5329.50,\r\n"
                 "\"West\",\"Denver\",2024-03-02,\"Gizmo\",2,0.75,0.75,,\r\n"
                 "\"West\",\"Seattle\",2024-03-15,\"Widget\",5,2057.50,,,\r\n"
                 "\"West\",\"Seattle\",2024-04-01,\"Gadget\",12,98.40,2155.90,2156.65,7486.15\r\n"},
        DataCase{"regional_us",
                 readFile(examplePath("sales.json")),
                 "sales.csv",
                 readFile(examplePath("sales.csv")),
                 {"--regional", "us"},
                 "\"East\",\"Boston\",1/5/2024,\"Widget\",3,1234.50,,,\r\n"
                 "\"East\",\"Boston\",2/11/2024,\"Gadget\",1,(20.00),1214.50,,\r\n"
                 "\"East\",\"New York\",1/20/2024,\"Widget\",10,4115.00,4115.00,5329.50,\r\n"
                 "\"West\",\"Denver\",3/2/2024,\"Gizmo\",2,0.75,0.75,,\r\n"
                 "\"West\",\"Seattle\",3/15/2024,\"Widget\",5,2057.50,,,\r\n"
                 "\"West\",\"Seattle\",4/1/2024,\"Gadget\",12,98.40,2155.90,2156.65,7486.15\r\n"},
        DataCase{"regional_de",
                 readFile(examplePath("sales.json")),
                 "sales.csv",
                 readFile(examplePath("sales.csv")),
                 {"--regional", "de"},
                 "\"East\",\"Boston\",05.01.2024,\"Widget\",3,\"1.234,50\",,,\r\n"
                 "\"East\",\"Boston\",11.02.2024,\"Gadget\",1,\"-20,00\",\"1.214,50\",,\r\n"
                 "\"East\",\"New York\",20.01.2024,\"Widget\",10,\"4.115,00\",\"4.115,00\","
                 "\"5.329,50\",\r\n"
                 "\"West\",\"Denver\",02.03.2024,\"Gizmo\",2,\"0,75\",\"0,75\",,\r\n"
                 "\"West\",\"Seattle\",15.03.2024,\"Widget\",5,\"2.057,50\",,,\r\n"
                 "\"West\",\"Seattle\",01.04.2024,\"Gadget\",12,\"98,40\",\"2.155,90\","
                 "\"2.156,65\",\"7.486,15\"\r\n"}),
    [](const testing::TestParamInfo<DataCase> &info) { return std::string(info.param.name); });

// The profile the command hands the plug-in: the one it finds, else the
// iso preset, whose dates keep their century; --regional none leaves the
// plug-in its own settings.
TEST(RegionalPresets, IsoWhereNoProfileIsFound) {
  const std::string home = makeTempDir();
  const std::vector<std::string> noProfile = {"HOME=" + home,
                                              "SEPFMT_PROFILE=", "XDG_CONFIG_HOME="};
  const CommandResult iso = runExport({"--regional", "iso", examplePath("sales.json")}, noProfile);
  ASSERT_EQ(iso.exitCode, 0) << iso.err;
  ASSERT_NE(iso.out.find(",2024-01-05,"), std::string::npos) << iso.out;
  const std::string plugins = readFile(expectedPath("sales.csv"));  // the plug-in's own settings
  struct Case {
    const char *name;
    std::vector<std::string> options;
    std::vector<std::string> environment;
    std::string expected;
  };
  for (const Case &c : std::vector<Case>{
           {"none found", {}, noProfile, iso.out},
           {"--regional none", {"--regional", "none"}, noProfile, plugins},
           {"$SEPFMT_PROFILE",
            {},
            {"HOME=" + home, "SEPFMT_PROFILE=" + dataPath("plain.ini")},
            plugins},
       }) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(examplePath("sales.json"));
    const CommandResult result = runExport(arguments, c.environment);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, c.expected) << c.name;
  }
  // The user's own profile, found where the plug-in looks.
  std::filesystem::create_directories(home + "/.config/sepfmt");
  writeFile(home + "/.config/sepfmt/win.ini", readFile(dataPath("german.ini")));
  const CommandResult own = runExport({examplePath("sales.json")}, noProfile);
  EXPECT_EQ(own.exitCode, 0) << own.err;
  EXPECT_EQ(own.out, readFile(expectedPath("sales.deu.csv")));
}

// A short date with a two-digit year (what `intl` writes for the C.UTF-8
// locale) writes dates of three centuries alike: said once, only where
// dates are written by the regional settings.
TEST(RegionalSettings, ATwoDigitYearIsSaidOnce) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/win.ini", "[Intl]\nsDecimal=.\nsShortDate=MM/dd/yy\n");
  const std::string sections =
      R"("sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "d"}]}, {"kind": "footer"}])";
  writeFile(dir + "/dates.json",
            R"({"columns": [{"name": "d", "kind": "date"}], )" + sections +
                R"(, "data": [{"d": "1899-12-31"}, {"d": "1999-12-31"}, {"d": "2099-12-31"}]})");
  writeFile(dir + "/no_dates.json", R"({"columns": [{"name": "d", "kind": "date"}], )" + sections +
                                        R"(, "data": [{"d": null}, {"d": null}]})");
  const std::string warning =
      "sepfmt-export: warning: the regional short date (sShortDate) has a two-digit year, so "
      "dates of different centuries are written alike (1899-12-31, 1999-12-31 and 2099-12-31 all "
      "end in 99); a four-digit year (yyyy) in sShortDate keeps them apart, as the preset "
      "--regional iso (yyyy-MM-dd) does\n";
  const std::string profile = dir + "/win.ini";
  struct Case {
    const char *name;
    std::vector<std::string> options;
    const char *report;
    const char *expected;
    bool warned;
  };
  const char *const TwoDigits = "12/31/99\r\n12/31/99\r\n12/31/99\r\n";
  for (const Case &c : std::vector<Case>{
           {"two_digit_year", {"--profile", profile}, "dates.json", TwoDigits, true},
           {"on_three_jobs",
            {"--profile", profile, "--jobs", "3", "--chunk-records", "1"},
            "dates.json",
            TwoDigits,
            true},
           {"the_plug_in_s_own_yy_MM_dd",
            {"--regional", "none"},
            "dates.json",
            "99-12-31\r\n99-12-31\r\n99-12-31\r\n",
            true},
           // The report's own date format, a four-digit year, or no date
           // written at all: no century lost.
           {"report_s_own_formats",
            {"--profile", profile, "--same-date-formats"},
            "dates.json",
            "1899-12-31\r\n1999-12-31\r\n2099-12-31\r\n",
            false},
           {"iso",
            {"--regional", "iso"},
            "dates.json",
            "1899-12-31\r\n1999-12-31\r\n2099-12-31\r\n",
            false},
           {"empty_dates", {"--profile", profile}, "no_dates.json", "\r\n\r\n", false},
       }) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(dir + "/" + c.report);
    const CommandResult result = runExport(arguments);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, c.expected) << c.name;
    EXPECT_EQ(result.err, c.warned ? warning : "") << c.name;
  }
}

// pandas reads the iso preset's export back as dates and numbers.
TEST(RegionalPresets, IsoReadsBackWithPandasAsDatesAndNumbers) {
  const std::string dir = makeTempDir();
  const CommandResult exported = runExport(
      {"--regional", "iso", "--header-row", "-o", dir + "/sales.csv", examplePath("sales.json")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const CommandResult read = runCommand(
      "/usr/bin/python3",
      {"-c",
       "import pandas, sys\n"
       "frame = pandas.read_csv(sys.argv[1], parse_dates=['date'])\n"
       "print(frame['date'].dtype, frame['amount'].dtype, round(frame['amount'].sum(), 2))",
       dir + "/sales.csv"});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, "datetime64[ns] float64 7486.15\n");
}

}  // namespace
}  // namespace sepfmt::test
