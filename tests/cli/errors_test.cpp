// Bad input and failing destinations: each gives its message and its exit
// code, and no failed export leaves a file under the target's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "build_paths.h"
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
  std::string reportText;            // written to report.json unless empty; Directory makes it one
  std::vector<std::string> options;  // "DIR" at the start of one stands for the test's folder
  int exitCode;
  const char *message;
  std::string fileName = {};  // a file written beside the report (a folder when it ends in /)
  std::string fileText = {};
};

const std::string Directory = "<directory>";

// A report of one text column "name" and one currency column "amount"
// whose data is the file `file` ({"csv": "data.csv"}).
std::string reportOfFile(const std::string &kind, const std::string &file) {
  return report("{\"" + kind + "\": \"" + file + "\"}");
}

// A report whose one section of `kind` holds `count` copies of `entry`
// (with the sections a report needs).
std::string manyOf(std::size_t count, const std::string &entry, bool sections) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + entry;
  const std::string needed = R"({"kind": "header"}, {"kind": "footer"})";
  return report(GoodData,
                sections ? "[" + needed + "," + list + "]"
                         : "[" + needed + R"(, {"kind": "detail", "fields": [)" + list + "]}]");
}

// A failure says what failed and why in one line, "sepfmt-export: <what>:
// <why>"; only a bad command line (exit code 2) adds where to read more.
void expectOneMessage(const CommandResult &result) {
  const std::string hint = "Run with --help for more information.\n";
  std::string message = result.err;
  const bool hinted = message.size() >= hint.size() &&
                      message.compare(message.size() - hint.size(), hint.size(), hint) == 0;
  EXPECT_EQ(hinted, result.exitCode == 2) << result.err;
  if (hinted) message.resize(message.size() - hint.size());
  EXPECT_EQ(message.rfind("sepfmt-export: ", 0), 0u) << result.err;
  EXPECT_NE(message.find(": ", 15), std::string::npos) << result.err;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << result.err;
}

void PrintTo(const ErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class BadInput : public testing::TestWithParam<ErrorCase> {};

TEST_P(BadInput, NamesTheFaultAndExitsWithItsCode) {
  const ErrorCase &c = GetParam();
  const std::string dir = makeTempDir();
  const std::string reportPath = dir + "/report.json";
  if (c.reportText == Directory)
    mkdir(reportPath.c_str(), 0755);
  else if (!c.reportText.empty())
    writeFile(reportPath, c.reportText);
  if (!c.fileName.empty() && c.fileName.back() == '/')
    mkdir((dir + "/" + c.fileName).c_str(), 0755);
  else if (!c.fileName.empty())
    writeFile(dir + "/" + c.fileName, c.fileText);
  std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv"};
  for (const std::string &option : c.options)
    arguments.push_back(option.rfind("DIR", 0) == 0 ? dir + option.substr(3) : option);
  arguments.push_back(reportPath);
  const CommandResult result = runExport(arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  expectOneMessage(result);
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
        ErrorCase{"unknown_option",
                  report(GoodData),
                  {"--no-such-option"},
                  2,
                  "--no-such-option: not an option or argument of this command"},
        ErrorCase{"settings_and_dialogs",
                  report(GoodData),
                  {"--dialogs", "--standard"},
                  2,
                  "--dialogs and --standard: the dialogs ask for the format's settings and take "
                  "none from the command line"},
        ErrorCase{"separator_for_csv",
                  report(GoodData),
                  {"--separator", ";"},
                  2,
                  "--separator, --quote: they belong to the character-separated format"},
        ErrorCase{"long_separator",
                  report(GoodData),
                  {"-f", "chr", "--separator", "12345678901234567"},
                  2,
                  "the separator \"12345678901234567\": 17 bytes, more than 16"},
        ErrorCase{"standard_quoting_without_quote",
                  report(GoodData),
                  {"-f", "chr", "--quote", "", "--standard"},
                  2,
                  "there is no quote"},
        // Dialects whose values no reader could tell from their framing.
        ErrorCase{"standard_quoting_with_a_long_quote",
                  report(GoodData),
                  {"-f", "chr", "--quote", "<>", "--standard"},
                  2,
                  "the quote \"<>\" is longer than one byte"},
        ErrorCase{"standard_quoting_with_the_quote_as_separator",
                  report(GoodData),
                  {"-f", "chr", "--separator", "'", "--quote", "'", "--standard"},
                  2,
                  "the separator \"'\" holds the quote \"'\""},
        ErrorCase{"standard_quoting_with_a_quote_inside_the_separator",
                  report(GoodData),
                  {"-f", "chr", "--separator", "a;b", "--quote", "b", "--standard"},
                  2,
                  "holds the quote"},
        ErrorCase{"standard_quoting_with_an_empty_separator",
                  report(GoodData),
                  {"-f", "chr", "--separator", "", "--standard"},
                  2,
                  "the separator is empty"},
        ErrorCase{"standard_quoting_with_a_line_break",
                  report(GoodData),
                  {"-f", "chr", "--separator", "\n", "--standard"},
                  2,
                  "holds a line break"},
        ErrorCase{"unknown_encoding",
                  report(GoodData),
                  {"--encoding", "NO-SUCH-CODE"},
                  2,
                  "unknown encoding"},
        ErrorCase{"plugin_without_entry_points",
                  report(GoodData),
                  {"--plugin", std::string(buildPaths::moduleDir) + "/sepfmtdeu.so"},
                  4,
                  "lacks the entry point RPXINITIALIZE"},
        ErrorCase{"plugin_not_a_module",
                  report(GoodData),
                  {"--plugin", std::string(buildPaths::examples) + "/sales.csv"},
                  4,
                  "cannot load the plug-in"},
        ErrorCase{"missing_plugin",
                  report(GoodData),
                  {"--plugin", "/nonexistent/sepfmt.so"},
                  4,
                  "cannot open the plug-in /nonexistent/sepfmt.so: no such file"},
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
        ErrorCase{"dialogs_without_terminal",
                  report(GoodData),
                  {"--dialogs"},
                  8,
                  "--dialogs: the dialogs need a terminal"},
        // Numbers are taken from their text; one a decimal cannot hold is
        // refused, never rounded through a double.
        ErrorCase{"json_number_beyond_18_places",
                  report(R"([{"name": "a", "amount": 0.1234567890123456789}])"),
                  {},
                  3,
                  "data[0], column \"amount\": the number 0.1234567890123456789 cannot be held "
                  "exactly"},
        ErrorCase{"json_number_beyond_a_double",
                  report(R"([{"name": "a", "amount": 1e400}])"),
                  {},
                  3,
                  "at data[0].amount: the number 1e400 cannot be held exactly"},
        ErrorCase{"jsonl_number_beyond_18_places",
                  reportOfFile("jsonl", "data.jsonl"),
                  {},
                  3,
                  "data.jsonl: line 2, column \"amount\": the number 1e-30 cannot be held",
                  "data.jsonl",
                  "{\"name\": \"a\"}\n{\"amount\": 1e-30}\n"},
        // Texts the plug-in would cut or could not count.
        ErrorCase{"nul_in_json_text",
                  report(R"([{"name": "a\u0000b", "amount": 1}])"),
                  {},
                  3,
                  "at data[0].name: a text holds a NUL character"},
        ErrorCase{"nul_in_csv_text",
                  reportOfFile("csv", "data.csv"),
                  {},
                  3,
                  "data.csv: line 3, column \"name\": the text holds a NUL byte",
                  "data.csv",
                  std::string("name,amount\na,1\nb\0c,2\n", 21)},
        ErrorCase{"csv_not_utf8",
                  reportOfFile("csv", "data.csv"),
                  {},
                  3,
                  "data.csv: line 2, column \"name\": the text is not UTF-8 (the byte 0xE9",
                  "data.csv",
                  "name,amount\nZ\xE9rich,1\n"},
        ErrorCase{"csv_value_of_65536_bytes",
                  reportOfFile("csv", "data.csv"),
                  {},
                  3,
                  "data.csv: line 2, column \"name\": a text of 65536 bytes, more than the 65535",
                  "data.csv",
                  "name,amount\n" + std::string(65536, 'x') + ",1\n"},
        ErrorCase{"json_value_of_65536_bytes",
                  report(R"([{"name": ")" + std::string(65536, 'x') + R"("}])"),
                  {},
                  3,
                  "at data[0].name: a text of 65536 bytes"},
        // A NUL byte would end a JSON parser's input: refused where it stands.
        ErrorCase{"nul_byte_in_a_jsonl_file",
                  reportOfFile("jsonl", "data.jsonl"),
                  {},
                  3,
                  "data.jsonl: line 1: column 13: a NUL byte, which JSON text cannot hold",
                  "data.jsonl",
                  std::string("{\"name\":\"x\"}\0{\"name\":\"y\"}\n{\"name\":\"z\"}", 38)},
        ErrorCase{"nul_byte_after_the_report",
                  report(GoodData) + std::string("\n\0 garbage {{{", 14),
                  {},
                  3,
                  "report.json: line 2, column 1: a NUL byte, which JSON text cannot hold"},
        // A name given twice is refused, never the last one taken.
        ErrorCase{"csv_header_names_a_column_twice",
                  reportOfFile("csv", "data.csv"),
                  {},
                  3,
                  "data.csv: the header line has two columns named \"name\"",
                  "data.csv",
                  "name,amount,name\na,1,b\n"},
        ErrorCase{"json_record_with_a_key_twice",
                  report(R"([{"name": "a", "amount": 2, "amount": 3}])"),
                  {},
                  3,
                  "data[0]: the object has two keys named \"amount\""},
        ErrorCase{"jsonl_record_with_a_key_twice",
                  reportOfFile("jsonl", "data.jsonl"),
                  {},
                  3,
                  "data.jsonl: line 2: the object has two keys named \"name\"",
                  "data.jsonl",
                  "{\"name\": \"a\"}\n{\"name\": \"a\", \"name\": \"b\"}\n"},
        ErrorCase{"report_with_a_key_twice",
                  R"({"columns": [{"name": "name"}], "columns": [], "sections": [], "data": []})",
                  {},
                  3,
                  "report.json: the object has two keys named \"columns\""},
        // Counts the plug-in takes in 16 bits: refused, never wrapped.
        ErrorCase{"fields_65536_in_a_section",
                  manyOf(65536, R"({"constant": "a"})", false),
                  {},
                  3,
                  "sections[2]: the fields: 65536, more than the 65535 the plug-in counts"},
        ErrorCase{"sections_65536",
                  manyOf(65534, R"({"kind": 9})", true),
                  {},
                  3,
                  "the sections: 65536, more than the 65535"},
        ErrorCase{"format_text_of_257_bytes",
                  R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "currency",
                      "format": {"thousands": ")" +
                      std::string(257, '.') + R"("}}],
                      "sections": [{"kind": "header"}, {"kind": "detail"}, {"kind": "footer"}],
                      "data": []})",
                  {},
                  3,
                  "\"thousands\" is 257 bytes, more than the 256 it may take"},
        ErrorCase{"format_decimal_mark_empty",
                  R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "currency",
                      "format": {"decimal": ""}}],
                      "sections": [{"kind": "header"}, {"kind": "detail"}, {"kind": "footer"}],
                      "data": []})",
                  {},
                  3,
                  "columns[1]: \"decimal\" must not be empty"},
        ErrorCase{"sum_beyond_37_digits",
                  report(R"([{"name": "a", "amount": 9000000000000000000000000000000000000},
                             {"name": "b", "amount": 9000000000000000000000000000000000000}])",
                         R"([{"kind": "header"}, {"kind": "detail"},
                             {"kind": "footer", "fields": [{"summary": "sum", "column": "amount"}]}])"),
                  {},
                  3,
                  "a sum is too large to compute with"},
        // Files that are not what they should be, and runaway input.
        ErrorCase{"report_is_a_directory", Directory, {}, 3, "report.json: it is a directory"},
        ErrorCase{"data_file_is_a_directory",
                  reportOfFile("csv", "sub"),
                  {},
                  3,
                  "/sub: it is a directory",
                  "sub/"},
        ErrorCase{"nesting_200_deep",
                  report("[" + std::string(200, '[') + std::string(200, ']') + "]"),
                  {},
                  3,
                  "nested deeper than 64 levels"},
        ErrorCase{"record_without_end",
                  reportOfFile("csv", "/dev/zero"),
                  {},
                  3,
                  "/dev/zero: line 1: a record longer than 64 MiB (67108864 bytes)"},
        ErrorCase{"options_file_of_the_wrong_type",
                  report(GoodData),
                  {"--options", "DIR/x.options"},
                  7,
                  "x.options: \"sepfmtOptions\" is \"1\", not the number 1",
                  "x.options",
                  R"({"sepfmtOptions": "1", "formatId": 0, "block": "060000000000"})"},
        ErrorCase{"options_file_is_a_directory",
                  report(GoodData),
                  {"--options", "DIR/sub"},
                  7,
                  "cannot open the options file",
                  "sub/"},
        ErrorCase{"options_saved_to_the_output",
                  report(GoodData),
                  {"--save-options", "DIR/out.csv"},
                  2,
                  "/out.csv: they name the same file; each would overwrite the other"},
        // Settings that cannot be what they say.
        ErrorCase{"quote_of_seventeen_bytes",
                  report(GoodData),
                  {"-f", "chr", "--quote",
                   "\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB\xC2\xAB!"},
                  2,
                  "!\": 17 bytes, more than 16"},
        ErrorCase{"settings_from_two_places",
                  report(GoodData),
                  {"--same-number-formats", "--options",
                   std::string(buildPaths::examples) + "/contacts.options"},
                  2,
                  "/contacts.options and --same-number-formats: the options file holds all of the "
                  "format's settings"},
        ErrorCase{"byte_order_mark_the_encoding_lacks",
                  report(GoodData),
                  {"--bom", "--encoding", "WINDOWS-1252"},
                  2,
                  "the encoding WINDOWS-1252 has no byte-order mark"},
        ErrorCase{"header_row_of_a_grid",
                  readFile(examplePath("quarterly.json")),
                  {"--header-row"},
                  2,
                  "a grid report's grid begins with a heading row of its own"}),
    [](const testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// What the command line alone shows to be wrong is refused before the
// report, the options file or the plug-in is looked at: here none exists.
TEST(BadCommandLine, IsRefusedBeforeAnythingIsRead) {
  const std::string dir = makeTempDir();
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  for (const Case &c : std::vector<Case>{
           {{"-o", ""}, "-o \"\": names no file to write"},
           {{"-o", dir + "/"}, "names no file to write"},
           {{"-o", dir + "/sub/."}, "names no file to write"},
           {{"--save-options", ""}, "--save-options \"\": names no file to write"},
           {{"-f", "3"}, "unknown format \"3\": choose csv, tsv, chr or a format id 0 to 2"},
           {{"-f", "65536"}, "unknown format \"65536\""},
           {{"-f", "3", "--options", dir + "/none.options"}, "unknown format \"3\""},
           // Options that cannot go together name each other and why.
           {{"--regional", "de", "--profile", dir + "/german.ini"},
            "--regional de and --profile " + dir +
                "/german.ini: both choose the profile that the regional settings and the "
                "language come from; give one"},
           {{"--options", dir + "/F", "--standard"},
            "--options " + dir +
                "/F and --standard: the options file holds all of the format's "
                "settings"},
           {{"--options", dir + "/F", "--dialogs"},
            "--options " + dir + "/F and --dialogs: both give the format's settings"},
           {{"-f", "chr", "--separator", ";", "--dialogs"},
            "--dialogs and --separator \";\": the dialogs ask for the format's settings"},
           // A number option's value: not a number, or out of its range.
           {{"--chunk-records", "abc"}, "--chunk-records: abc is not a number"},
           {{"--jobs", "many"}, "--jobs: many is not a number"},
           {{"--jobs", "1.5"}, "--jobs: 1.5 is not a number"},
           {{"--jobs", "0"}, "--jobs: 0 is not in the range 1 to 256"},
           {{"--jobs", "257"}, "--jobs: 257 is not in the range 1 to 256"},
           {{"--jobs", "-1"}, "--jobs: -1 is not in the range 1 to 256"},
           {{"--piece-bytes", "0"},
            "--piece-bytes: 0 is not in the range 1 to 18446744073709551615"},
           {{"--chunk-records", "18446744073709551616"},
            "--chunk-records: 18446744073709551616 is not in the range 1 to 18446744073709551615"},
       }) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--plugin", dir + "/none.so", dir + "/none.json"});
    const CommandResult result = runExport(arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    expectOneMessage(result);
  }
  EXPECT_EQ(listDir(dir), std::vector<std::string>{});
}

// The ends of the number options' ranges are taken.
TEST(BadCommandLine, NumbersAtTheEndsOfTheirRangesAreTaken) {
  for (const std::vector<std::string> &numbers :
       {std::vector<std::string>{"--jobs", "256", "--chunk-records", "1", "--piece-bytes", "1"},
        std::vector<std::string>{"--jobs", "1", "--chunk-records", "18446744073709551615",
                                 "--piece-bytes", "18446744073709551615"}}) {
    std::vector<std::string> arguments = {"--profile", dataPath("plain.ini")};
    arguments.insert(arguments.end(), numbers.begin(), numbers.end());
    arguments.push_back(examplePath("sales.json"));
    const CommandResult result = runExport(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, readFile(expectedPath("sales.csv")));
  }
}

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

// A writable file in a folder that is not: the export cannot create its
// temporary file there, and says so. Root writes anywhere, so the command
// then runs as nobody.
TEST(BadOutput, AReadOnlyFolderNamesTheTemporaryFile) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", report(GoodData));
  writeFile(dir + "/out.csv", "previous export\r\n");
  chmod((dir + "/out.csv").c_str(), 0666);
  chmod(dir.c_str(), 0555);
  std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv",
                                        dir + "/report.json"};
  const CommandResult result =
      geteuid() == 0
          ? runCommand("/usr/bin/setpriv",
                       [&] {
                         std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534",
                                                              "--clear-groups",
                                                              buildPaths::exportCommand};
                         asNobody.insert(asNobody.end(), arguments.begin(), arguments.end());
                         return asNobody;
                       }())
          : runExport(arguments);
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_NE(result.err.find("cannot create the temporary file in " + dir +
                            " that the export is written to before it replaces " + dir +
                            "/out.csv: Permission denied"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(readFile(dir + "/out.csv"), "previous export\r\n");
}

// Memory running out while the report is read ends in a message, not in
// an abort: a million sections are held as a tree before they are counted
// (records are not: they are read one at a time).
TEST(BadInput, MemoryRunningOutWhileReadingIsAMessage) {
  if (ShadowMemorySanitizer) GTEST_SKIP() << "the address space limit leaves the sanitizer no room";
  const std::string dir = makeTempDir();
  std::string sections = "[";
  for (int i = 0; i < 1000000; ++i) sections += std::string(i ? "," : "") + R"({"kind": "header"})";
  writeFile(dir + "/report.json", report(GoodData, sections + "]"));
  const CommandResult result = runCommand(
      "/usr/bin/prlimit", {"--as=150000000", buildPaths::exportCommand, "--profile",
                           dataPath("plain.ini"), "-o", dir + "/out.csv", dir + "/report.json"});
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_NE(result.err.find("report.json: not enough memory to read it"), std::string::npos)
      << result.err;
  EXPECT_EQ(listDir(dir), std::vector<std::string>{"report.json"});
}

// A profile that is a pipe would stop the plug-in on its read: refused,
// whether --profile or the environment names it.
TEST(BadInput, AProfileThatIsAPipeIsRefused) {
  const std::string dir = makeTempDir();
  ASSERT_EQ(mkfifo((dir + "/win.ini").c_str(), 0600), 0);
  writeFile(dir + "/report.json", report(GoodData));
  for (const CommandResult &result :
       {runExport({"--profile", dir + "/win.ini", dir + "/report.json"}),
        runExport({dir + "/report.json"}, {"SEPFMT_PROFILE=" + dir + "/win.ini"})}) {
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("the profile " + dir + "/win.ini: not a regular file"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// An options file that is a pipe without a writer would hold the command
// on its open: refused at once.
TEST(BadInput, AnOptionsFileThatIsAPipeIsRefused) {
  const std::string dir = makeTempDir();
  ASSERT_EQ(mkfifo((dir + "/x.options").c_str(), 0600), 0);
  writeFile(dir + "/report.json", report(GoodData));
  const CommandResult result = runCommand(
      "/usr/bin/timeout", {"60", buildPaths::exportCommand, "--profile", dataPath("plain.ini"),
                           "--options", dir + "/x.options", dir + "/report.json"});
  EXPECT_EQ(result.exitCode, 7) << result.err;
  EXPECT_NE(result.err.find(dir + "/x.options: the options file is not a regular file"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
}

// The options file given as the output too: the export would overwrite
// the options it starts from. Refused, the file left as it was, whether
// the two names are one or a link leads from one to the other.
TEST(BadOutput, TheOptionsFileIsNotTheOutput) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", report(GoodData));
  const std::string options = readFile(std::string(buildPaths::examples) + "/contacts.options");
  writeFile(dir + "/x.options", options);
  ASSERT_EQ(symlink("x.options", (dir + "/link.csv").c_str()), 0);
  for (const std::string &output : {dir + "/x.options", dir + "/link.csv"}) {
    const CommandResult result =
        runExport({"--profile", dataPath("plain.ini"), "--options", dir + "/x.options", "-o",
                   output, dir + "/report.json"});
    EXPECT_EQ(result.exitCode, 2) << output << ": " << result.err;
    EXPECT_NE(result.err.find("-o " + output + " and --options " + dir +
                              "/x.options: they name the same file"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(dir + "/x.options"), options);
  }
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

// A failure on one of the command's threads while the others run: the
// writer fails while the reader is still reading ahead, or the reader fails
// after the writer has written several buffers. Both stop, the failure is
// the command's, and the target is not left behind. The ThreadSanitizer
// build runs these with its checks in the command.
struct StreamFailure {
  const char *name;
  bool badLastRow;     // the data's last row is not a number
  const char *target;  // "DIR" stands for the test's folder
  int exitCode;
  const char *message;
};

void PrintTo(const StreamFailure &c, std::ostream *os) {
  *os << c.name;
}

class StreamedExport : public testing::TestWithParam<StreamFailure> {};

TEST_P(StreamedExport, StopsEveryThreadOnAFailure) {
  const StreamFailure &c = GetParam();
  const std::string dir = makeTempDir();
  // Five bytes a line: the output fills the writer's buffer several times.
  constexpr int Rows = 60000;
  std::string data = "name,amount\n";
  for (int i = 0; i < Rows; ++i) data += "record,1.5\n";
  if (c.badLastRow) data += "broken,x\n";
  writeFile(dir + "/data.csv", data);
  writeFile(dir + "/report.json",
            R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "number"}],
                "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "amount"}]}, {"kind": "footer"}],
                "data": {"csv": "data.csv"}})");
  std::string target = c.target;
  if (target.rfind("DIR", 0) == 0) target = dir + target.substr(3);
  const CommandResult result =
      runExport({"--profile", dataPath("plain.ini"), "-o", target, dir + "/report.json"});
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  std::vector<std::string> left = listDir(dir);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"data.csv", "report.json"}));
}

INSTANTIATE_TEST_SUITE_P(
    Threads, StreamedExport,
    testing::Values(StreamFailure{"writer_fails", false, "/dev/full", 5, "No space left on device"},
                    StreamFailure{"reader_fails", true, "DIR/out.csv", 3, "data.csv: line 60002"}),
    [](const testing::TestParamInfo<StreamFailure> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sepfmt::test
