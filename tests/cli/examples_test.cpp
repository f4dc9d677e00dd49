// The bundled examples exported through the real plug-in, byte for byte, in
// the three formats and both modes, without regional settings and with the
// German ones (which also select the German resource module).
#include <gtest/gtest.h>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

// Runs the export command on report files and checks its exit code, standard output and standard
// error. Two case tables feed parameterized tests: a test body turns its row into command
// arguments, calls runExport and compares the output with a stored file or, for the number
// settings, with a single line. The regional settings come from the file given by --profile, so a
// row picks its settings by naming one. Single tests cover what the tables leave out: a file
// destination, quoting of a decimal comma, the version, the choice of plug-in and a round trip
// through Python.
struct ExampleCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char *name;
  // Resolved by examplePath; rows with reports kept among the test data climb out of that
  // directory with "../".
  const char *report;
  const char *profile;
  std::vector<std::string> options;
  // Two rows may name the same file: grid_csv and grid_csv_german both expect quarterly.csv, which
  // is how the table shows that the settings leave grids alone.
  const char *expected;
  const char *warning = nullptr;  // what standard error says, if anything
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExampleCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ExampleCase &c, std::ostream *os) {
  *os << c.name;
}

// The instantiated suite is called Examples/ExampleExport, so the plain TEST(ExampleExport, ...)
// tests further down form a suite of their own and don't clash with this fixture.
class ExampleExport : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleExport, WritesTheExpectedBytes) {
  const ExampleCase &c = GetParam();
  std::vector<std::string> arguments = {"--profile", dataPath(c.profile)};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back(examplePath(c.report));
  const CommandResult result = runExport(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // A row without a warning demands an empty standard error, so a new, unexpected message fails
  // it. A row with one only looks for the text after "warning: ", and other messages may stand
  // beside it.
  if (c.warning == nullptr)
    EXPECT_EQ(result.err, "");
  else
    EXPECT_NE(result.err.find(std::string("warning: ") + c.warning), std::string::npos)
        << result.err;
  EXPECT_EQ(result.out, readFile(expectedPath(c.expected)));
}

// The plug-in's own short date (yy-MM-dd) loses the century: said once.
constexpr const char *TwoDigitYear = "the regional short date (sShortDate) has a two-digit year";
// Ties the message to contacts.json: moving that record or renaming the column means changing this
// text. -42.125 lies halfway between two results and goes away from zero, to -42,13; rounding half
// to even would give -42,12.
constexpr const char *ContactsRounded =
    "1 number was rounded to the regional settings' decimal places (the first: record 2, column "
    "\"balance\", -42.125 written -42,13)";

const std::vector<std::string> SalesChr = {"--format", "chr", "--separator", ";", "--quote", "'"};
const std::vector<std::string> GridChr = {"--format", "chr", "--separator", "|", "--quote", ""};
// One options file takes the place of the separate --format, --separator and --quote switches used
// in the lists above.
const std::vector<std::string> ContactsChr = {
    "--options", std::string(buildPaths::examples) + "/contacts.options"};

// Rows with empty options rely on the default format, while contacts_csv asks for csv by name.
// sales_tsv_german gives the format as 1 where the other rows write tsv, so both spellings are
// run.
INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleExport,
    testing::Values(
        ExampleCase{"sales_csv", "sales.json", "plain.ini", {}, "sales.csv", TwoDigitYear},
        ExampleCase{
            "sales_tsv", "sales.json", "plain.ini", {"--format", "tsv"}, "sales.tsv", TwoDigitYear},
        ExampleCase{"sales_chr", "sales.json", "plain.ini", SalesChr, "sales.chr", TwoDigitYear},
        // German settings have a decimal comma, which numbers keep.
        ExampleCase{"sales_csv_german", "sales.json", "german.ini", {}, "sales.deu.csv"},
        ExampleCase{
            "sales_tsv_german", "sales.json", "german.ini", {"--format", "1"}, "sales.deu.tsv"},
        ExampleCase{"sales_chr_german", "sales.json", "german.ini", SalesChr, "sales.deu.chr"},
        ExampleCase{"sales_report_formats",
                    "sales.json",
                    "german.ini",
                    {"--same-number-formats", "--same-date-formats"},
                    "sales.same.csv"},
        // Grid cells are written by their own formats: the regional settings
        // change nothing there.
        ExampleCase{"grid_csv", "quarterly.json", "plain.ini", {}, "quarterly.csv"},
        ExampleCase{
            "grid_tsv", "quarterly.json", "plain.ini", {"--format", "tsv"}, "quarterly.tsv"},
        ExampleCase{"grid_chr", "quarterly.json", "plain.ini", GridChr, "quarterly.chr"},
        ExampleCase{"grid_csv_german", "quarterly.json", "german.ini", {}, "quarterly.csv"},
        ExampleCase{"grid_tsv_german",
                    "quarterly.json",
                    "german.ini",
                    {"--format", "tsv"},
                    "quarterly.tsv"},
        ExampleCase{"grid_chr_german", "quarterly.json", "german.ini", GridChr, "quarterly.chr"},
        // A grid per group: lines of 1, 3 and 4 fields.
        ExampleCase{
            "grid_per_group_standard", "hours.json", "plain.ini", {"--standard"}, "hours.csv"},
        ExampleCase{"contacts_csv",
                    "contacts.json",
                    "plain.ini",
                    {"--format", "csv"},
                    "contacts.csv",
                    TwoDigitYear},
        ExampleCase{"contacts_tsv",
                    "contacts.json",
                    "plain.ini",
                    {"--format", "tsv"},
                    "contacts.tsv",
                    TwoDigitYear},
        ExampleCase{"contacts_chr", "contacts.json", "plain.ini", ContactsChr, "contacts.chr",
                    TwoDigitYear},
        // German settings write two decimals: -42.125 loses its third.
        ExampleCase{"contacts_csv_german",
                    "contacts.json",
                    "german.ini",
                    {},
                    "contacts.deu.csv",
                    ContactsRounded},
        ExampleCase{"contacts_tsv_german",
                    "contacts.json",
                    "german.ini",
                    {"--format", "tsv"},
                    "contacts.deu.tsv",
                    ContactsRounded},
        ExampleCase{"contacts_chr_german", "contacts.json", "german.ini", ContactsChr,
                    "contacts.deu.chr", ContactsRounded},
        // Summaries of every kind with details hidden, kinds without a name,
        // skipped fields; a repeated detail and a hidden section.
        ExampleCase{"summaries",
                    "../tests/cli/data/features.json",
                    "plain.ini",
                    {},
                    "features.csv",
                    TwoDigitYear},
        ExampleCase{"repetition", "../tests/cli/data/repeat.json", "plain.ini", {}, "repeat.csv"},
        ExampleCase{"grid_per_group",
                    "../tests/cli/data/grid_groups.json",
                    "plain.ini",
                    {},
                    "grid_groups.csv"}),
    [](const testing::TestParamInfo<ExampleCase> &info) { return std::string(info.param.name); });

// A file destination gets the same bytes, and nothing else is left beside it.
TEST(ExampleExport, WritesAFileThroughATemporaryOne) {
  const std::string dir = makeTempDir();
  const CommandResult result = runExport(
      {"--profile", dataPath("plain.ini"), "-o", dir + "/sales.csv", examplePath("sales.json")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(readFile(dir + "/sales.csv"), readFile(expectedPath("sales.csv")));
  // Compares the whole listing, so a temporary file left behind would show up as a second name.
  EXPECT_EQ(listDir(dir), std::vector<std::string>{"sales.csv"});
}

// Standard quoting keeps a decimal comma, so nothing is said about one.
TEST(ExampleExport, StandardQuotingKeepsTheDecimalCommaUnwarned) {
  const CommandResult result =
      runExport({"--profile", dataPath("german.ini"), "--standard", examplePath("sales.json")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The number holds the field separator, so it needs the quotes: bare, 1.234,50 would read as the
  // two fields 1.234 and 50. The commas around it in the searched text show that it is one
  // complete field.
  EXPECT_NE(result.out.find(",\"1.234,50\","), std::string::npos) << result.out;
}

// Regional settings that would cost a number its meaning: the mark and the
// rounding stay those of the decimals written.
struct NumberSettingCase {
  const char *name;
  // Copied as it is below the section's header, so each key needs its own line end.
  const char *intl;     // the [Intl] section's keys
  // Given without the line end; the test body adds CR LF.
  const char *written;  // the line exported for 1234567.891
  const char *warning;  // null: none
};

void PrintTo(const NumberSettingCase &c, std::ostream *os) {
  *os << c.name;
}

class NumberSettings : public testing::TestWithParam<NumberSettingCase> {};

// Each case writes its own settings and a report of one column and one record. The header and
// footer have no fields and must add no line, since the output has to equal the number's line
// exactly.
TEST_P(NumberSettings, KeepANumbersMeaning) {
  const NumberSettingCase &c = GetParam();
  const std::string dir = makeTempDir();
  writeFile(dir + "/win.ini", std::string("[Intl]\n") + c.intl);
  writeFile(dir + "/report.json",
            R"({"columns": [{"name": "n", "kind": "number"}],
                "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "n"}]},
                             {"kind": "footer"}],
                "data": [{"n": 1234567.891}]})");
  const CommandResult result = runExport({"--profile", dir + "/win.ini", dir + "/report.json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, std::string(c.written) + "\r\n");
  if (c.warning == nullptr)
    EXPECT_EQ(result.err, "");
  else
    EXPECT_NE(result.err.find(std::string("warning: ") + c.warning), std::string::npos)
        << result.err;
}

constexpr const char *EmptyDecimalMark = "the regional settings' decimal mark (sDecimal) is empty";

// With an empty mark 1234567.891 still gets a point and two places, 1234567.89. With iDigits=0 no
// mark is written, and the row expects the message about rounding to 1234568 instead. The larger
// counts pad with zeros: ten places are 891 and seven zeros, with nothing lost and so no warning.
INSTANTIATE_TEST_SUITE_P(
    Examples, NumberSettings,
    testing::Values(
        NumberSettingCase{"empty_decimal_mark", "sDecimal=\n", "1234567.89", EmptyDecimalMark},
        NumberSettingCase{"empty_decimal_mark_no_places", "sDecimal=\niDigits=0\n", "1234568",
                          "1 number was rounded to the regional settings' decimal places (the "
                          "first: record 1, column \"n\", 1234567.891 written 1,234,568)"},
        NumberSettingCase{"digits_10", "iDigits=10\n", "1234567.8910000000", nullptr},
        NumberSettingCase{"digits_11", "iDigits=11\n", "1234567.89100000000", nullptr},
        NumberSettingCase{"digits_18", "iDigits=18\n", "1234567.891000000000000000", nullptr}),
    [](const testing::TestParamInfo<NumberSettingCase> &info) {
      return std::string(info.param.name);
    });

TEST(Command, SaysItsVersion) {
  const CommandResult result = runExport({"--version"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // accepts any 1.x version.
  EXPECT_EQ(result.out.rfind("sepfmt-export 1.", 0), 0u) << result.out;
}

// SEPFMT_PLUGIN names the plug-in when --plugin does not.
TEST(Command, TakesThePluginFromTheEnvironment) {
  const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"),
                                              examplePath("sales.json")};
  // The second argument holds environment entries in the form NAME=value.
  const CommandResult found =
      runExport(arguments, {std::string("SEPFMT_PLUGIN=") + buildPaths::plugin});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, readFile(expectedPath("sales.csv")));
  // The same arguments must now fail. Without this run, a command that ignored the variable and
  // found a plug-in some other way would pass the test.
  const CommandResult missing = runExport(arguments, {"SEPFMT_PLUGIN=/nonexistent/sepfmt.so"});
  EXPECT_EQ(missing.exitCode, 4) << missing.err;
  EXPECT_NE(missing.err.find("cannot open the plug-in /nonexistent/sepfmt.so: no such file"),
            std::string::npos)
      << missing.err;
}

// Python's csv module reads a CSV export whose fields hold no quote
// characters back to the values the plug-in wrote.
TEST(ExampleExport, ReadsBackWithPythonsCsvModule) {
  const std::string dir = makeTempDir();
  const std::string csv = dir + "/sales.csv";
  // Asserted rather than expected, because without the exported file the Python step has nothing
  // to read.
  ASSERT_EQ(runExport({"--profile", dataPath("plain.ini"), "-o", csv, examplePath("sales.json")})
                .exitCode,
            0);
  // newline='' hands the line ends to the csv module untouched. The path travels as an argument,
  // sys.argv[1], so it needs no quoting inside the script.
  const CommandResult read = runCommand(
      "/usr/bin/python3",
      {"-c",
       "import csv,sys\nfor row in csv.reader(open(sys.argv[1], newline='')): print('|'.join(row))",
       csv});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  // Each row has nine fields, so empty ones at the end appear as trailing bars. The last three are
  // totals written on the closing row of a city, of a region and of the report: 1234.50 less 20.00
  // is 1214.50 for Boston, 4115.00 more makes 5329.50 for East, and West's 2156.65 brings the
  // whole to 7486.15.
  EXPECT_EQ(read.out,
            "East|Boston|24-01-05|Widget|3|1234.50|||\n"
            "East|Boston|24-02-11|Gadget|1|(20.00)|1214.50||\n"
            "East|New York|24-01-20|Widget|10|4115.00|4115.00|5329.50|\n"
            "West|Denver|24-03-02|Gizmo|2|0.75|0.75||\n"
            "West|Seattle|24-03-15|Widget|5|2057.50|||\n"
            "West|Seattle|24-04-01|Gadget|12|98.40|2155.90|2156.65|7486.15\n");
}

}  // namespace
}  // namespace sepfmt::test
