// Reports over a query on an SQLite file, exported through sepfmt-export and
// the real plug-in: values keep their exact value, columns match by name,
// and every failure has its message and exit code and leaves the output
// file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <stdexcept>

#include "build_paths.h"
#include "command_runner.h"
#include "database_reports.h"

namespace sepfmt::test {
namespace {

using nlohmann::json;

// Setup for the tests below: runs every statement of `sql` on the file at `path`, creating the
// file if it is absent. A failure throws, so a test stops at its setup instead of failing later on
// an export that had no data.
void makeDatabase(const std::string &path, const std::string &sql) {
  sqlite3 *database = nullptr;
  const int opened = sqlite3_open(path.c_str(), &database);
  char *error = nullptr;
  // When the open fails, its code stands in for the result of the statements, so the one check at
  // the end covers both steps.
  const int executed =
      opened == SQLITE_OK ? sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error) : opened;
  // The text is copied before the two calls below: `error` belongs to SQLite's allocator and
  // sqlite3_errmsg points into the connection, so neither pointer may be read after them. After a
  // failed open `error` is still null and the connection gives the message.
  const std::string message = error ? error : sqlite3_errmsg(database);
  sqlite3_free(error);
  // Closed after a failed open too, since sqlite3_open usually hands back a handle even then;
  // closing a null one does nothing.
  sqlite3_close(database);
  if (executed != SQLITE_OK) throw std::runtime_error("cannot make " + path + ": " + message);
}

// Rows of every storage class, and nothing in each column of the second.
constexpr const char *Rows = R"(
CREATE TABLE t (id INTEGER, label TEXT, exact TEXT, big INTEGER, ratio REAL, day DATE,
                moment TEXT, flag BOOLEAN, extra TEXT);
INSERT INTO t VALUES (1, 'a "quoted", text', '123456789012345678.25', 9223372036854775807, 0.1,
                      '2024-02-29', '2024-03-05 13:45:30', TRUE, 'x');
INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO t VALUES (3, 'two
lines', '-0.5', -9223372036854775808, 1e20, '1999-12-31', '1999-12-31 23:59:59', FALSE, 'y');
)";

// The order here is the order of the output, whatever order a query selects in. `label` has no
// kind and is handled as a string. The decimals show in the expected text: -0.5 becomes -0.50 and
// 0.1 becomes 0.100.
const json RowColumns = json::parse(R"([
  {"name": "label"},
  {"name": "exact", "kind": "number", "format": {"decimals": 2, "thousands": ""}},
  {"name": "big", "kind": "number", "format": {"decimals": 0, "thousands": ""}},
  {"name": "ratio", "kind": "number", "format": {"decimals": 3, "thousands": ""}},
  {"name": "day", "kind": "date"},
  {"name": "moment", "kind": "datetime"},
  {"name": "flag", "kind": "boolean"},
  {"name": "id", "kind": "int32"}
])");

// The numbers are chosen to reveal a detour through a double: 123456789012345678.25 would come
// back as 123456789012345680, and the two `big` values are the ends of the signed 64-bit range.
TEST(SqliteData, ValuesKeepTheirExactValueInColumnsMatchedByName) {
  const std::string dir = makeTempDir();
  makeDatabase(dir + "/t.db", Rows);
  // The query's columns in another order, one the report does not show.
  const std::string report = writeReport(
      dir,
      detailReport(RowColumns, {{"sqlite", "t.db"},
                                {"query",
                                 "SELECT extra, flag, moment, day, ratio, big, exact, label, id "
                                 "FROM t ORDER BY id"}}));
  const DatabaseExport result = exportToFile(report, dir + "/out.csv");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // In the NULL row only the string column is enclosed, as "", while the other kinds leave nothing
  // between their commas. Quotes inside a text are not doubled, and its line feed stays a bare \n
  // although rows end in \r\n.
  EXPECT_EQ(result.out,
            "\"a \"quoted\", text\",123456789012345678.25,9223372036854775807,0.100,2024-02-29,"
            "2024-03-05 13:45:30,True,1\r\n"
            "\"\",,,,,,,2\r\n"
            "\"two\nlines\",-0.50,-9223372036854775808,100000000000000000000.000,1999-12-31,"
            "1999-12-31 23:59:59,False,3\r\n");
}

// Both files hold the same table and column and differ only in the value, so the output tells
// which one was read: 1 for the file named in the report, 2 when the option overrides it.
TEST(SqliteData, FileBesideTheReportOrTheOneTheCommandNames) {
  const std::string dir = makeTempDir();
  makeDatabase(dir + "/t.db", "CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (1);");
  makeDatabase(dir + "/other.db", "CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (2);");
  const std::string report =
      writeReport(dir, detailReport(json::parse(R"([{"name": "id", "kind": "int32"}])"),
                                    {{"sqlite", "t.db"}, {"query", "SELECT id FROM t"}}));
  EXPECT_EQ(exportToFile(report, dir + "/out.csv").out, "1\r\n");
  EXPECT_EQ(exportToFile(report, dir + "/out.csv", {"--data-connection", dir + "/other.db"}).out,
            "2\r\n");
}

// `message` is a part of the error output, not all of it, so a case quotes just what identifies
// its failure. `columns` is parsed as the report's column list, and an option starting with DIR/
// is moved into the test's own directory.
struct FailureCase {
  const char *name;
  const char *query;
  const char *columns;  // JSON
  std::vector<std::string> options;
  int exitCode;
  const char *message;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. The cases are instantiated without a name generator and are numbered; this is what
// puts a readable name beside the number.
void PrintTo(const FailureCase &c, std::ostream *os) {
  *os << c.name;
}

// The plain tests further down share this name without using the fixture. They do not clash with
// it, because the instantiated suite is registered as Failures/SqliteFailure.
class SqliteFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SqliteFailure, NamesItAndLeavesTheOutputAsItWas) {
  const FailureCase &c = GetParam();
  const std::string dir = makeTempDir();
  makeDatabase(dir + "/t.db", Rows);
  // SQLite opens such a file without complaint and rejects it on first reading, yet the case that
  // uses it expects the exit code of a failed open, 20.
  writeFile(dir + "/text.db", "no database\n");
  std::vector<std::string> options;
  // The table is built before any test has a directory, so it writes DIR in its place. Dropping
  // three characters keeps the slash: DIR/text.db becomes the directory followed by /text.db.
  for (const std::string &option : c.options)
    options.push_back(option.starts_with("DIR/") ? dir + option.substr(3) : option);
  const std::string report = writeReport(
      dir, detailReport(json::parse(c.columns), {{"sqlite", "t.db"}, {"query", c.query}}));
  const DatabaseExport result = exportToFile(report, dir + "/out.csv", options);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "old");
  // A failed export may not leave a file behind whose name starts with .out.csv. The search is
  // pinned to position 0, so out.csv itself, which has no leading dot, does not match.
  for (const std::string &name : listDir(dir))
    EXPECT_EQ(name.rfind(".out.csv", 0), std::string::npos) << name;
}

// Most cases select a column named id to match this, so that the fault under test is the only one.
// It also serves the plain tests below.
constexpr const char *IdColumn = R"([{"name": "id", "kind": "int32"}])";

// Exit code 3 stands for data or columns that do not suit the report and for an empty query, 20
// for a database that cannot be opened or read as one, 21 for a refused query. Rows count from 1:
// 'soon' replaces the day of id 3, so the export fails at row 3 after two good rows, the second
// with a NULL day. The DELETE has a RETURNING clause so that it yields a column and fails for
// writing, not for returning no rows as BEGIN does. The printf call repeats x 70000 times.
INSTANTIATE_TEST_SUITE_P(
    Failures, SqliteFailure,
    testing::Values(
        FailureCase{"column_missing",
                    "SELECT id AS ident, label FROM t",
                    IdColumn,
                    {},
                    3,
                    "t.db: the query has no column \"id\"\n"
                    "  the query's columns: \"ident\", \"label\"\n"
                    "  the report's columns: \"id\""},
        FailureCase{"column_twice",
                    "SELECT id, big AS id FROM t",
                    IdColumn,
                    {},
                    3,
                    "the query has two columns named \"id\""},
        FailureCase{
            "value_that_does_not_fit",
            "SELECT id, CASE WHEN id = 3 THEN 'soon' ELSE day END AS day FROM t ORDER BY id",
            R"([{"name": "id", "kind": "int32"}, {"name": "day", "kind": "date"}])",
            {},
            3,
            "t.db: row 3, column \"day\": a text \"soon\" does not fit a date column"},
        FailureCase{"whole_number_out_of_range",
                    "SELECT big AS id FROM t",
                    IdColumn,
                    {},
                    3,
                    "row 1, column \"id\": a whole number \"9223372036854775807\" does not fit a "
                    "int32 column"},
        FailureCase{"binary_value",
                    "SELECT x'00ff' AS label",
                    R"([{"name": "label"}])",
                    {},
                    3,
                    "a binary value does not fit a string column"},
        // Texts the plug-in would cut or could not count, as in a data file.
        FailureCase{"text_with_a_nul",
                    "SELECT 'a' || char(0) || 'b' AS label",
                    R"([{"name": "label"}])",
                    {},
                    3,
                    "t.db: row 1, column \"label\": the text holds a NUL byte"},
        FailureCase{
            "text_not_utf8",
            "SELECT CAST(x'ff41' AS TEXT) AS label",
            R"([{"name": "label"}])",
            {},
            3,
            "t.db: row 1, column \"label\": the text is not UTF-8 (the byte 0xFF at byte 1"},
        FailureCase{"text_of_70000_bytes",
                    "SELECT printf('%.*c', 70000, 'x') AS label",
                    R"([{"name": "label"}])",
                    {},
                    3,
                    "t.db: row 1, column \"label\": a text of 70000 bytes, more than the 65535"},
        FailureCase{"no_such_file",
                    "SELECT id FROM t",
                    IdColumn,
                    {"--data-connection", "DIR/none/t.db"},
                    20,
                    "cannot open the SQLite database: unable to open database file"},
        FailureCase{"not_a_database",
                    "SELECT id FROM t",
                    IdColumn,
                    {"--data-connection", "DIR/text.db"},
                    20,
                    "file is not a database"},
        FailureCase{"syntax_error",
                    "SELEC id FROM t",
                    IdColumn,
                    {},
                    21,
                    "t.db: SQLite refused the query: near \"SELEC\": syntax error"},
        FailureCase{
            "no_such_table", "SELECT id FROM missing", IdColumn, {}, 21, "no such table: missing"},
        FailureCase{"two_statements",
                    "SELECT id FROM t; DELETE FROM t",
                    IdColumn,
                    {},
                    21,
                    "the query holds more than one statement"},
        FailureCase{"writing",
                    "DELETE FROM t RETURNING id",
                    IdColumn,
                    {},
                    21,
                    "attempt to write a readonly database"},
        FailureCase{"no_rows", "BEGIN", IdColumn, {}, 21, "t.db: the query returns no rows"},
        FailureCase{"empty_query", " \n", IdColumn, {}, 3, "\"query\": it is empty"}));

// A database that is a pipe without a writer would hold the command on its
// open: refused at once.
TEST(SqliteFailure, ADatabaseThatIsAPipeIsRefused) {
  const std::string dir = makeTempDir();
  // Asserted, because without the pipe the export would fail for a missing file instead.
  ASSERT_EQ(mkfifo((dir + "/t.db").c_str(), 0600), 0);
  const std::string report = writeReport(
      dir, detailReport(json::parse(IdColumn), {{"sqlite", "t.db"}, {"query", "SELECT 1 AS id"}}));
  // Run under a limit of 60 seconds: if the open did block, timeout would end the command with its
  // own code, 124, and the check for 20 would fail instead of the whole run hanging.
  const CommandResult result =
      runCommand("/usr/bin/timeout", {"60", buildPaths::exportCommand, "--profile",
                                      dataPath("plain.ini"), "--same-number-formats", report});
  EXPECT_EQ(result.exitCode, 20) << result.err;
  EXPECT_NE(result.err.find("t.db: cannot open the SQLite database: not a regular file"),
            std::string::npos)
      << result.err;
}

// VACUUM INTO writes a new file even over a read-only connection: refused
// before its first step, so the file is never made.
TEST(SqliteFailure, AStatementThatWritesAFileNeverRuns) {
  const std::string dir = makeTempDir();
  makeDatabase(dir + "/t.db", Rows);
  // The target path is absolute and inside the test's directory, so the check at the end looks
  // exactly where the statement would have written.
  const std::string report = writeReport(
      dir, detailReport(json::parse(IdColumn),
                        {{"sqlite", "t.db"}, {"query", "VACUUM INTO '" + dir + "/copy.db'"}}));
  const DatabaseExport result = exportToFile(report, dir + "/out.csv");
  EXPECT_EQ(result.exitCode, 21) << result.err;
  // This message is the command's own, unlike the "readonly database" text that SQLite gives for
  // the DELETE case above. Checking it shows that the statement was turned away before SQLite ran
  // it.
  EXPECT_NE(result.err.find("t.db: the query writes, and a report only reads"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "old");
  struct stat info {};
  // A nonzero result from stat means that no copy exists. Exit code and message alone would not
  // prove that, since a statement could write its file and still be reported as refused.
  EXPECT_NE(stat((dir + "/copy.db").c_str(), &info), 0) << "VACUUM INTO made its file";
}

// The report carries its rows inline, so there is no database for the option to replace. Exit code
// 2 rather than 20 shows that the option itself is rejected, not that opening "x" failed.
TEST(SqliteData, DataConnectionBelongsToADatabaseReport) {
  const std::string dir = makeTempDir();
  const std::string report =
      writeReport(dir, detailReport(json::parse(IdColumn), json::parse(R"([{"id": 1}])")));
  const DatabaseExport result = exportToFile(report, dir + "/out.csv", {"--data-connection", "x"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("--data-connection: it belongs to a report"), std::string::npos);
}

}  // namespace
}  // namespace sepfmt::test
