// A data file, standard input or a query exported by the report it implies:
// every column in the source's order, every value as the source has it, a
// header row and standard quoting; its errors; the printed report; a report
// on standard input; the defaults file; the warning of rounded numbers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

// The command in `dir` (relative names are relative to it), standard input
// from `input` there when it is not empty, and no defaults file but the
// one the case writes (HOME and XDG_CONFIG_HOME point into `dir`).
CommandResult runIn(const std::string &dir, const std::vector<std::string> &arguments,
                    const std::string &input = {}) {
  // The script gets "sh" as $0, the folder as $1 and `input` as $2. An empty `input` must still be
  // passed: the script tests that place and then shifts it away in both branches, so without it
  // the first word of the command would be dropped. The name is kept in f because the shift comes
  // before the redirection, and it is opened after the cd, so it is relative to `dir` too. The
  // exec makes the exit code the command's own.
  std::vector<std::string> shell = {
      "-c",
      "cd \"$1\" && shift && if [ -n \"$1\" ]; then f=$1; shift; exec \"$@\" < \"$f\"; "
      "else shift; exec \"$@\"; fi",
      "sh", dir, input};
  // The wrapper goes ahead of the command, so that exec "$@" starts the wrapper and hands it the
  // command and its arguments.
  if (exportIsWrapped()) shell.emplace_back(std::getenv("SEPFMT_TEST_EXPORT_WRAPPER"));
  shell.emplace_back(buildPaths::exportCommand);
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  // SEPFMT_PROFILE names a file that no case here writes, so a profile of the machine that runs
  // the tests cannot change the expected formats.
  return runCommand("/bin/sh", shell,
                    {"HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/config",
                     "SEPFMT_PROFILE=" + dir + "/no-profile.ini"});
}

// One value can settle a whole column. 007 and 01234 have leading zeros that a number would lose,
// so zip is text, and the 12345 below them is too. The 39 digits in huge do the same to the 1 and
// 2 after them. The empty day in record 2 leaves its column a date, and the quotes and the comma
// in item show that quoting is read and written back.
const std::string Orders =
    "id,item,price,day,paid,zip,huge\n"
    "1,\"Pen, blue\",3.14159,2024-01-05,true,007,123456789012345678901234567890123456789\n"
    "2,\"say \"\"hi\"\"\",1.50,,false,01234,1\n"
    "-3,plain,-0.5,1999-12-31,true,12345,2\n";

// One run of the command in a folder that holds a single file. Names in `arguments` are relative
// to that folder, and `input`, when set, has to be the same name as `fileName`, since nothing else
// is there to read.
struct ImpliedCase {
  const char *name;
  std::string fileName;  // written in the folder
  std::string fileText;
  std::vector<std::string> arguments;
  std::string expected;
  std::string input = {};    // a file of the folder on standard input
  const char *warning = "";  // a part of what standard error says; "" for nothing
};

// GoogleTest finds this by the argument's namespace and prints the name for a failed case, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const ImpliedCase &c, std::ostream *os) {
  *os << c.name;
}

class ImpliedExport : public testing::TestWithParam<ImpliedCase> {};

// Compares standard output byte for byte, line ends included, so a case also fixes which fields
// are quoted and whether the header row is there.
TEST_P(ImpliedExport, WritesEveryValueAsTheSourceHasIt) {
  const ImpliedCase &c = GetParam();
  const std::string dir = makeTempDir();
  writeFile(dir + "/" + c.fileName, c.fileText);
  const CommandResult result = runIn(dir, c.arguments, c.input);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, c.expected);
  // An empty warning demands silence. It needs its own branch, because find("") succeeds on any
  // text and would let an unexpected warning pass.
  if (*c.warning == '\0')
    EXPECT_EQ(result.err, "");
  else
    EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
}

// Text and the header are quoted, while numbers, dates and booleans are bare, so the quotes show
// the kind a column was given: "12345" in zip is text, 3.14159 in price is a number. The missing
// day is an empty field without quotes. The printed report's test compares with the same bytes, so
// a change here must hold for both ways of exporting.
const std::string OrdersExported =
    "\"id\",\"item\",\"price\",\"day\",\"paid\",\"zip\",\"huge\"\r\n"
    "1,\"Pen, blue\",3.14159,2024-01-05,true,\"007\","
    "\"123456789012345678901234567890123456789\"\r\n"
    "2,\"say \"\"hi\"\"\",1.50,,false,\"01234\",\"1\"\r\n"
    "-3,\"plain\",-0.5,1999-12-31,true,\"12345\",\"2\"\r\n";

// In json_lines, 1e3 makes "e" a text column, so the later 5 is written "5"; "m" first appears in
// the second record, so it comes last and is empty in the first; the blank line between the
// records makes no record. Without standard quoting the value x"y is written with its quote not
// doubled. In the regional case 3.14159 loses digits and is counted, while 2 written as 2,00 loses
// none, so the warning speaks of 1 number.
INSTANTIATE_TEST_SUITE_P(
    Implied, ImpliedExport,
    testing::Values(ImpliedCase{"csv", "orders.csv", Orders, {"orders.csv"}, OrdersExported},
                    ImpliedCase{"csv_on_standard_input",
                                "orders.csv",
                                Orders,
                                {"-", "--data-format", "csv"},
                                OrdersExported,
                                "orders.csv"},
                    ImpliedCase{"tsv_with_lf_and_no_header",
                                "t.tsv",
                                "a\tb\n10\tx y\n",
                                {"--lf", "--no-header-row", "t.tsv"},
                                "10,\"x y\"\n"},
                    ImpliedCase{"no_standard_quoting_writes_the_plain_bytes",
                                "t.csv",
                                "a,b\n1,\"x\"\"y\"\n",
                                {"--no-standard", "t.csv"},
                                "\"a\",\"b\"\r\n1,\"x\"y\"\r\n"},
                    // Keys in the order the records first have them; an exponent or a
                    // number beyond what the host holds keeps its column text.
                    ImpliedCase{"json_lines",
                                "d.jsonl",
                                "{\"z\": 1, \"a\": \"2024-02-29\", \"e\": 1e3, \"t\": true}\n\n"
                                "{\"a\": null, \"z\": 2.50, \"m\": \"x\", \"e\": 5, "
                                "\"t\": false}\n",
                                {"d.jsonl"},
                                "\"z\",\"a\",\"e\",\"t\",\"m\"\r\n1,2024-02-29,\"1e3\",true,\r\n"
                                "2.50,,\"5\",false,\"x\"\r\n"},
                    ImpliedCase{"json_lines_on_standard_input",
                                "d.ndjson",
                                "{\"n\": 123456789012345678.123456789}\n{\"n\": -0.001}\n",
                                {"-", "--data-format", "jsonl"},
                                "\"n\"\r\n123456789012345678.123456789\r\n-0.001\r\n",
                                "d.ndjson"},
                    ImpliedCase{"json_array_file",
                                "a.json",
                                " [{\"k\": \"v\", \"n\": 7}, {\"n\": 8, \"k\": \"w\"}]",
                                {"a.json"},
                                "\"k\",\"n\"\r\n\"v\",7\r\n\"w\",8\r\n"},
                    ImpliedCase{"text_columns_and_column_kind",
                                "t.csv",
                                "a,b,c\n1,2,3\n",
                                {"--text-columns", "a,b", "--column-kind", "c=string", "t.csv"},
                                "\"a\",\"b\",\"c\"\r\n\"1\",\"2\",\"3\"\r\n"},
                    // A regional option given on the command line writes by its formats,
                    // and says what it rounded.
                    ImpliedCase{
                        "regional_switches_to_its_formats",
                        "t.csv",
                        "v,d\n3.14159,2024-01-05\n2,\n",
                        {"--regional", "de", "t.csv"},
                        "\"v\",\"d\"\r\n\"3,14\",05.01.2024\r\n\"2,00\",\r\n",
                        {},
                        "warning: 1 number was rounded to the regional settings' decimal places "
                        "(the first: record 1, column \"v\", 3.14159 written 3,14); to keep every "
                        "digit, leave out --regional and --profile"}),
    [](const testing::TestParamInfo<ImpliedCase> &info) { return std::string(info.param.name); });

// A run that must fail. In the cases below the exit code is 3 when the data itself is at fault,
// and 2 when the options are, even if that shows only against the data, as with a kind given for a
// column that is not there.
struct RefusedCase {
  const char *name;
  std::string fileName;
  std::string fileText;
  std::vector<std::string> arguments;
  int exitCode;
  const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
  *os << c.name;
}

class ImpliedRefusal : public testing::TestWithParam<RefusedCase> {};

// The file is written for each case, also where the arguments do not name it, as with --query.
// Only a part of standard error is compared, so a case can give just the words that matter to it.
TEST_P(ImpliedRefusal, SaysWhatAndWhere) {
  const RefusedCase &c = GetParam();
  const std::string dir = makeTempDir();
  writeFile(dir + "/" + c.fileName, c.fileText);
  const CommandResult result = runIn(dir, c.arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

// A CSV file whose column "n" holds numbers in the first 1000 rows and a
// value of another form after them.
std::string lateMisfit(const std::string &misfit) {
  std::string text = "n\n";
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + "\n";
  return text + misfit + "\n";
}

// The late misfits are the other side of the column kinds above: 007 in the first record of the
// orders makes zip text, but after 1000 plain numbers the column is already a number column, and
// the same value is refused with exit code 3. The first case holds the full message with both ways
// out of it, and the other misfits only the part that differs.
INSTANTIATE_TEST_SUITE_P(
    Implied, ImpliedRefusal,
    testing::Values(
        RefusedCase{"a_later_exponent_is_never_converted",
                    "t.csv",
                    lateMisfit("1e3"),
                    {"t.csv"},
                    3,
                    "t.csv: line 1002, column \"n\": \"1e3\" does not fit the column's kind, "
                    "number (a number of plain digits, such as -12.50), and is never converted; "
                    "--text-columns n keeps the column as it is written, --column-kind n=KIND "
                    "gives it another kind"},
        RefusedCase{"a_later_leading_zero",
                    "t.csv",
                    lateMisfit("007"),
                    {"t.csv"},
                    3,
                    "line 1002, column \"n\": \"007\" does not fit"},
        RefusedCase{"a_later_negative_zero",
                    "t.csv",
                    lateMisfit("-0.0"),
                    {"t.csv"},
                    3,
                    "\"-0.0\" does not fit"},
        RefusedCase{"a_json_text_in_a_boolean_column",
                    "d.jsonl",
                    "{\"b\": true}\n{\"b\": \"yes\"}\n",
                    {"--column-kind", "b=boolean", "d.jsonl"},
                    3,
                    "line 2, column \"b\": \"yes\" does not fit the column's kind, boolean"},
        RefusedCase{"a_header_that_names_a_column_twice",
                    "t.csv",
                    "a,b,a\n1,2,3\n",
                    {"t.csv"},
                    3,
                    "the header line names the column \"a\" twice"},
        RefusedCase{"a_kind_for_a_column_the_data_lacks",
                    "t.csv",
                    "a\n1\n",
                    {"--column-kind", "b=number", "t.csv"},
                    2,
                    "--column-kind: the data has no column \"b\"; its columns: \"a\""},
        RefusedCase{"a_query_without_a_database",
                    "t.csv",
                    "",
                    {"--query", "SELECT 1"},
                    2,
                    "--query: it needs --data-connection"},
        RefusedCase{"a_data_format_for_a_named_file",
                    "t.csv",
                    "a\n1\n",
                    {"--data-format", "csv", "t.csv"},
                    2,
                    "--data-format: it says what the data on standard input is"},
        RefusedCase{"text_columns_for_a_report_file",
                    "r.json",
                    "{}",
                    {"--text-columns", "a", "r.json"},
                    2,
                    "--text-columns, --column-kind: they belong to a report implied"},
        RefusedCase{"a_printed_report_of_standard_input",
                    "t.csv",
                    "",
                    {"--print-report", "-", "--data-format", "csv"},
                    2,
                    "--print-report: a printed report names its data file"}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The printed report is a report file: exported with the implied report's
// choices it writes the same bytes, and its numbers keep their digits.
TEST(PrintedReport, ExportsAsTheImpliedReportDoes) {
  // Two runs in one folder: the first writes the report beside the data, the second exports that
  // report. Both need orders.csv to stay where it is.
  const std::string dir = makeTempDir();
  writeFile(dir + "/orders.csv", Orders);
  const CommandResult printed = runIn(dir, {"--print-report", "-o", "report.json", "orders.csv"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  const std::string report = readFile(dir + "/report.json");
  // The text is compared as it is printed, spaces included. The "asRead" mark belongs to the price
  // column, whose 3.14159 must come through the second export with its five decimals.
  EXPECT_NE(report.find("{\"name\":\"price\",\"kind\":\"number\",\"asRead\":true}"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("{\"kind\":\"detail\", \"fields\": ["), std::string::npos) << report;
  // A report file does not bring the implied report's choices with it, so they are given here.
  // Without --standard and --header-row the output would have neither the doubled quotes nor the
  // first line of the expected bytes.
  const CommandResult exported = runIn(dir, {"--standard", "--header-row", "--same-number-formats",
                                             "--same-date-formats", "report.json"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(exported.out, OrdersExported);
}

// A report on standard input names its data relative to the current folder.
TEST(ReportOnStandardInput, ReadsItsDataFromTheCurrentFolder) {
  // The report is reached only through standard input, so it has no path from which d.csv could be
  // found; the folder that runIn() changes to is the one that counts.
  const std::string dir = makeTempDir();
  writeFile(dir + "/d.csv", "v\n1.5\n");
  writeFile(dir + "/r.txt",
            R"({"columns": [{"name": "v", "kind": "number", "format": {"decimals": "own"}}],
                "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "v"}]},
                             {"kind": "footer"}],
                "data": {"csv": "d.csv"}})");
  // Here "-" comes without --data-format, so standard input is read as a report. With that option,
  // as in the cases further up, it is read as data.
  const CommandResult result = runIn(dir, {"--same-number-formats", "-"}, "r.txt");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The number keeps its single decimal, and there is no header row, since neither the report nor
  // the options ask for one.
  EXPECT_EQ(result.out, "1.5\r\n");
}

// `expected` is compared only when `exitCode` is 0, so the failing cases leave it empty and give a
// `message` instead.
struct DefaultsCase {
  const char *name;
  std::string defaults;  // the file's text
  std::vector<std::string> arguments;
  int exitCode;
  std::string expected;      // standard output, when it succeeds
  const char *message = "";  // a part of standard error
};

void PrintTo(const DefaultsCase &c, std::ostream *os) {
  *os << c.name;
}

class DefaultsFile : public testing::TestWithParam<DefaultsCase> {};

// Runs the same small report under a different defaults file each time, so a difference in the
// output comes from the defaults or the command line.
TEST_P(DefaultsFile, IsReadBeforeTheCommandLine) {
  const DefaultsCase &c = GetParam();
  const std::string dir = makeTempDir();
  // runIn() sets XDG_CONFIG_HOME to the config folder in `dir`, so the command looks for its
  // defaults below it. Both levels are new in a fresh folder, hence -p.
  ASSERT_EQ(std::system(("mkdir -p " + dir + "/config/sepfmt").c_str()), 0);
  writeFile(dir + "/config/sepfmt/sepfmt-export.conf", c.defaults);
  // The values are chosen to make the options visible. The quote in a"b is doubled only with
  // standard quoting, and 3.14159 shows the regional format by its decimal mark and its two
  // decimals.
  writeFile(dir + "/r.json",
            R"({"columns": [{"name": "t"}, {"name": "n", "kind": "number"}],
                "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "t"}, {"column": "n"}]},
                             {"kind": "footer"}],
                "data": [{"t": "a\"b", "n": 3.14159}]})");
  const CommandResult result = runIn(dir, c.arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  if (c.exitCode == 0) {
    EXPECT_EQ(result.out, c.expected);
  }
  // An empty message is found in any text, so a case without one puts no demand on standard error.
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, DefaultsFile,
    testing::Values(
        DefaultsCase{"its_options_apply",
                     "# kept\nstandard\n  lf  \nheader-row\nregional = iso\n",
                     {"r.json"},
                     0,
                     "\"t\",\"n\"\n\"a\"\"b\",3.14\n"},
        DefaultsCase{"the_command_line_undoes_them",
                     "standard\nlf\nheader-row\n",
                     {"--no-standard", "--no-lf", "--no-header-row", "--regional", "iso", "r.json"},
                     0,
                     "\"a\"b\",3.14\r\n"},
        // --profile would clash with the file's --regional: the file's goes.
        DefaultsCase{"a_clashing_option_replaces_the_files",
                     "regional = de\n",
                     {"--regional", "iso", "r.json"},
                     0,
                     "\"a\"b\",3.14\r\n"},
        DefaultsCase{"no_defaults_ignores_a_broken_file",
                     "standart\n",
                     {"--no-defaults", "--regional", "iso", "r.json"},
                     0,
                     "\"a\"b\",3.14\r\n"},
        DefaultsCase{"an_unknown_option_names_file_and_line",
                     "lf\nstandart\n",
                     {"r.json"},
                     2,
                     "",
                     "config/sepfmt/sepfmt-export.conf: line 2: unknown option \"standart\""},
        DefaultsCase{"an_option_given_twice",
                     "lf\n\nno-lf\n",
                     {"r.json"},
                     2,
                     "",
                     "sepfmt-export.conf: line 3: no-lf is given twice in the file (first on "
                     "line 1 as lf)"},
        DefaultsCase{"an_option_of_the_command_line_only",
                     "output = x.csv\n",
                     {"r.json"},
                     2,
                     "",
                     "line 1: --output is given on the command line only"},
        DefaultsCase{"a_flag_with_a_value",
                     "standard = yes\n",
                     {"r.json"},
                     2,
                     "",
                     "line 1: standard takes no value"}),
    [](const testing::TestParamInfo<DefaultsCase> &info) { return std::string(info.param.name); });

// The first rounded number is named by its record in the whole data, on one
// thread or on several.
TEST(RoundedNumbers, AreCountedOnceWithTheFirstOnesRecord) {
  // Only standard error is compared here; the exported rows themselves are left to the other
  // tests.
  const std::string dir = makeTempDir();
  std::string data = "v\n";
  // The first 3210 records hold 1.5, which two decimals keep whole, so they are not counted. The
  // other 5000 - 3210 = 1790 hold 2.125 and are rounded, the first of them being record 3211, as
  // the header is no record.
  for (int i = 0; i < 5000; ++i) data += i < 3210 ? "1.5\n" : "2.125\n";
  writeFile(dir + "/v.csv", data);
  // In chunks of 100 records, 32 chunks end at record 3200, so the first rounded number is the
  // 11th record of the 33rd chunk. Its number must be given within the whole data, and with four
  // jobs the counts of the chunks must add up and the earliest record must win, whichever chunk is
  // finished first.
  for (const char *jobs : {"1", "4"}) {
    const CommandResult result =
        runIn(dir, {"--regional", "iso", "--jobs", jobs, "--chunk-records", "100", "v.csv"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("warning: 1790 numbers were rounded to the regional settings' "
                              "decimal places (the first: record 3211, column \"v\", 2.125 "
                              "written 2.13)"),
              std::string::npos)
        << jobs << ": " << result.err;
  }
}

#if SEPFMT_HAVE_SQLITE
// Kinds from the result's column types; an expression's from its value.
TEST(ImpliedQuery, ExportsTheRowsAsTheDatabaseHasThem) {
  // The database is made by the sqlite3 command, which must therefore be installed where this test
  // runs. The folder is passed as $1 so that the shell puts it into the quoted path.
  const std::string dir = makeTempDir();
  const CommandResult made = runCommand(
      "/bin/sh", {"-c",
                  "sqlite3 \"$1/shop.db\" \"CREATE TABLE orders (id INTEGER, item TEXT, price "
                  "NUMERIC, weight REAL, day DATE, note); INSERT INTO orders VALUES (1, 'Pen, "
                  "blue', 3.14159, 0.001, '2024-01-05', NULL), (2, 'x', 10, 2.5, NULL, 'n');\"",
                  "sh", dir});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // ORDER BY fixes the order of the rows, which SQL otherwise leaves open, and the path after
  // "sqlite:" is relative to the folder of the run.
  const CommandResult result =
      runIn(dir, {"--query", "SELECT *, id * 2 AS twice FROM orders ORDER BY id",
                  "--data-connection", "sqlite:shop.db"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // A NULL becomes an empty field without quotes, in the date column as in the untyped one. The
  // note column has no declared type and starts with NULL, yet its later 'n' is quoted as text,
  // while the computed column is written as the bare numbers 2 and 4. The price 10 gains no
  // decimals from the 3.14159 above it.
  EXPECT_EQ(result.out,
            "\"id\",\"item\",\"price\",\"weight\",\"day\",\"note\",\"twice\"\r\n"
            "1,\"Pen, blue\",3.14159,0.001,2024-01-05,,2\r\n"
            "2,\"x\",10,2.5,,\"n\",4\r\n");
}
#endif

}  // namespace
}  // namespace sepfmt::test
