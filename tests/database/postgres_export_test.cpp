// Reports over a query on a PostgreSQL server of the test's own, exported
// through sepfmt-export and the real plug-in: every built-in type by its
// exact value, the ways to connect, and every failure with its message and
// exit code, never the password, and the output file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command_runner.h"
#include "database_reports.h"
#include "postgres_cluster.h"

namespace sepfmt::test {
namespace {

using nlohmann::json;

// Row 1 holds values at the edges: the lowest int2, the highest int8, a numeric of 33 digits that
// no double can hold, a text with quotes and a comma, and letters outside ASCII. Row 2 sets only
// id, so that all its other columns are null.
constexpr const char *TypedRows = R"(
CREATE TABLE typed (id int4, small int2, big int8, exact numeric, ratio float8, single float4,
                    flag boolean, day date, clock time, moment timestamp, label text,
                    name varchar(20), padded char(4), bytes bytea);
INSERT INTO typed VALUES (1, -32768, 9223372036854775807, 123456789012345678901234.123456789,
                          0.1, 0.1, true, '2024-02-29', '13:45:30', '2024-03-05 13:45:30',
                          'a "quoted", text', 'ünïcode', 'ab', '\x00ff');
INSERT INTO typed (id) VALUES (2);
)";

// The cluster of this process with the tests' table.
PostgresCluster &cluster() {
  // The static is set once per process, since a second CREATE TABLE typed would fail. If the SQL
  // throws, the static stays unset and the next call tries again.
  static PostgresCluster &ready = []() -> PostgresCluster & {
    PostgresCluster &shared = sharedCluster();
    shared.execute(TypedRows);
    return shared;
  }();
  return ready;
}

// `text` with every "DIR" made the cluster's socket folder; the search goes
// on after the folder, whose random name may hold "DIR" itself.
std::string inCluster(std::string text) {
  // This call also starts the server and makes the table, even for a text without "DIR". Tests
  // that read typed rely on it, as they reach the cluster only through this function.
  const std::string &folder = cluster().socketFolder();
  for (std::size_t at = text.find("DIR"); at != std::string::npos;
       at = text.find("DIR", at + folder.size()))
    text.replace(at, 3, folder);
  return text;
}

// Keeps the order of the texts; an empty list stays empty and does not start the server.
std::vector<std::string> inCluster(const std::vector<std::string> &texts) {
  std::vector<std::string> made;
  for (const std::string &text : texts) made.push_back(inCluster(text));
  return made;
}

// "DIR" stays in the text because GoogleTest builds the case tables before any test runs, when the
// folder is not known yet; each test body puts the folder in.
const std::string Superuser = "host=DIR user=sepfmt dbname=postgres";
constexpr const char *IdColumn = R"([{"name": "id", "kind": "int32"}])";

TEST(PostgresData, EveryTypeKeepsItsExactValue) {
  const std::string dir = makeTempDir();
  // The report's order differs from the table's: id comes first in the table but last here, so a
  // value must be found by its column's name. SELECT * also returns bytes, which the report does
  // not list.
  const json columns = json::parse(R"([
    {"name": "small", "kind": "int16"},
    {"name": "big", "kind": "number", "format": {"decimals": 0, "thousands": ""}},
    {"name": "exact", "kind": "number", "format": {"decimals": 9, "thousands": ""}},
    {"name": "ratio", "kind": "number", "format": {"decimals": 1}},
    {"name": "single", "kind": "number", "format": {"decimals": 1}},
    {"name": "flag", "kind": "boolean"}, {"name": "day", "kind": "date"},
    {"name": "clock", "kind": "time"}, {"name": "moment", "kind": "datetime"},
    {"name": "label"}, {"name": "name"}, {"name": "padded"}, {"name": "id", "kind": "int32"}
  ])");
  const std::string report =
      writeReport(dir, detailReport(columns, {{"postgres", inCluster(Superuser)},
                                              {"query", "SELECT * FROM typed ORDER BY id"}}));
  const DatabaseExport result = exportToFile(report, dir + "/out.csv");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // In row 2 the nine nulls from small to moment leave nothing between their commas, while the
  // three null texts come out as empty quotes. In row 1 char(4) pads 'ab' to four characters, so
  // two blanks stay inside the quotes.
  EXPECT_EQ(
      result.out,
      "-32768,9223372036854775807,123456789012345678901234.123456789,0.1,0.1,True,"
      "2024-02-29,13:45:30,2024-03-05 13:45:30,\"a \"quoted\", text\",\"ünïcode\",\"ab  \",1\r\n"
      ",,,,,,,,,\"\",\"\",\"\",2\r\n");
}

TEST(PostgresData, ManyRowsComeOneAtATime) {
  const std::string dir = makeTempDir();
  const std::string report = writeReport(
      dir, detailReport(json::parse(IdColumn),
                        {{"postgres", inCluster(Superuser)},
                         {"query", "SELECT n AS id FROM generate_series(1, 50000) n"}}));
  const DatabaseExport result = exportToFile(report, dir + "/out.csv");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Each row is one line and there is no heading line, so the newlines count the rows.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 50000);
  EXPECT_TRUE(result.out.ends_with("\r\n49999\r\n50000\r\n"));
}

struct ConnectCase {
  const char *name;
  std::string connection;  // the report's; DIR is the socket folder
  std::vector<std::string> options;
  // Entries have the form NAME=value and may hold DIR. The entry "PGPASSFILE=FILE" is a
  // placeholder that the test body replaces whole.
  std::vector<std::string> environment;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// bytes.
void PrintTo(const ConnectCase &c, std::ostream *os) {
  *os << c.name;
}

// A password file for the password user, readable by its owner only.
std::string passwordFile(const std::string &dir) {
  const std::string path = dir + "/pgpass";
  // The stars match any host, port and database, so the line holds for the random socket folder. A
  // colon or backslash in the password would need a backslash before it here.
  writeFile(path, std::string("*:*:*:") + PostgresCluster::PasswordUser + ":" +
                      PostgresCluster::Password + "\n");
  // libpq ignores a password file that group or others may read, and the login would then fail for
  // want of a password.
  chmod(path.c_str(), 0600);
  return path;
}

class PostgresConnection : public testing::TestWithParam<ConnectCase> {};

TEST_P(PostgresConnection, ReachesTheServer) {
  const ConnectCase &c = GetParam();
  const std::string dir = makeTempDir();
  std::vector<std::string> environment = inCluster(c.environment);
  // The file lies in this test's own folder, which does not exist yet when the case table is
  // built.
  for (std::string &entry : environment)
    if (entry == "PGPASSFILE=FILE") entry = "PGPASSFILE=" + passwordFile(dir);
  const std::string report = writeReport(
      dir, detailReport(json::parse(IdColumn),
                        {{"postgres", inCluster(c.connection)}, {"query", "SELECT 7 AS id"}}));
  const DatabaseExport result =
      exportToFile(report, dir + "/out.csv", inCluster(c.options), environment);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "7\r\n");
}

// Holds no password, so that each case can leave it out, append one as a further keyword, or
// supply it by a file.
const std::string PasswordUserAt =
    std::string("host=DIR dbname=postgres user=") + PostgresCluster::PasswordUser;

// In "command_line" the report points at a folder without a server, so the case passes only if the
// option wins over the report. In "environment" the report's text is empty and libpq takes its
// settings from the PG variables. The URI names the folder as a parameter, since its slashes
// cannot stand plainly in the host part.
INSTANTIATE_TEST_SUITE_P(
    Ways, PostgresConnection,
    testing::Values(
        ConnectCase{"keywords", Superuser, {}, {}},
        ConnectCase{"uri", "postgresql:///postgres?host=DIR&user=sepfmt", {}, {}},
        ConnectCase{"environment", "", {}, {"PGHOST=DIR", "PGUSER=sepfmt", "PGDATABASE=postgres"}},
        ConnectCase{"command_line", "host=DIR/none", {"--data-connection", Superuser}, {}},
        ConnectCase{"password_file", PasswordUserAt, {}, {"PGPASSFILE=FILE"}},
        ConnectCase{"password_in_the_text",
                    PasswordUserAt + " password=" + PostgresCluster::Password,
                    {},
                    {}}));

struct FailureCase {
  const char *name;
  std::string connection;
  const char *query;
  const char *columns;
  // In the cases below 20 goes with a failed connection, 21 with a refused statement, 22 with a
  // server error while rows are read, and 3 with a result that does not fit the report.
  int exitCode;
  const char *message;
  // The cases leave this out and so take the default. The wrong password is "not-" followed by the
  // real one, so the same search finds it too.
  std::string secret = PostgresCluster::Password;  // never in the message
};

void PrintTo(const FailureCase &c, std::ostream *os) {
  *os << c.name;
}

class PostgresFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PostgresFailure, NamesItWithoutThePasswordAndLeavesTheOutput) {
  const FailureCase &c = GetParam();
  const std::string dir = makeTempDir();
  const std::string report =
      writeReport(dir, detailReport(json::parse(c.columns),
                                    {{"postgres", inCluster(c.connection)}, {"query", c.query}}));
  // The password file named here does not exist, which keeps one in the home folder of whoever
  // runs the tests from supplying a password and changing "no_password".
  const DatabaseExport result =
      exportToFile(report, dir + "/out.csv", {}, {"PGPASSFILE=" + dir + "/none"});
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(c.secret), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "old");
  // rfind at position 0 matches only at the start of a name: a leftover such as ".out.csv.tmp"
  // fails, "out.csv" itself passes.
  for (const std::string &name : listDir(dir))
    EXPECT_EQ(name.rfind(".out.csv", 0), std::string::npos) << name;
}

// The row cases fail at a known row: 1 / (3 - n) gives 0 and 1 for n = 1 and 2, then divides by
// zero at row 3. The CASE in "server_goes_away" ends the backend only at n = 5000, well after the
// first rows.
INSTANTIATE_TEST_SUITE_P(
    Failures, PostgresFailure,
    testing::Values(
        FailureCase{"unreachable", "host=DIR/none user=sepfmt", "SELECT 1 AS id", IdColumn, 20,
                    "PostgreSQL: cannot connect: connection to server on socket"},
        FailureCase{"wrong_password", PasswordUserAt + " password=not-" + PostgresCluster::Password,
                    "SELECT 1 AS id", IdColumn, 20,
                    "password authentication failed for user \"secretive\""},
        FailureCase{"no_password", PasswordUserAt, "SELECT 1 AS id", IdColumn, 20,
                    "no password supplied"},
        FailureCase{"malformed_uri_with_a_password",
                    std::string("postgresql://secretive:") + PostgresCluster::Password + "@[::1",
                    "SELECT 1 AS id", IdColumn, 20, "the connection text is malformed"},
        FailureCase{"unknown_database", "host=DIR user=sepfmt dbname=nowhere", "SELECT 1 AS id",
                    IdColumn, 20, "database \"nowhere\" does not exist"},
        FailureCase{"no_such_table", Superuser, "SELECT id FROM missing", IdColumn, 21,
                    "the server refused the query: ERROR:  relation \"missing\" does not exist"},
        FailureCase{"two_statements", Superuser, "SELECT 1 AS id; SELECT 2 AS id", IdColumn, 21,
                    "cannot insert multiple commands into a prepared statement"},
        FailureCase{"writing", Superuser, "INSERT INTO typed (id) VALUES (9) RETURNING id",
                    IdColumn, 21, "cannot execute INSERT in a read-only transaction"},
        FailureCase{"no_rows", Superuser, "SET search_path = public", IdColumn, 21,
                    "the query returns no rows"},
        FailureCase{"do_block", Superuser, "DO $$BEGIN PERFORM 1; END$$", IdColumn, 21,
                    "the query returns no rows"},
        FailureCase{"column_missing", Superuser, "SELECT 1 AS ident, 2 AS other", IdColumn, 3,
                    "the query has no column \"id\"\n"
                    "  the query's columns: \"ident\", \"other\"\n"
                    "  the report's columns: \"id\""},
        FailureCase{"value_that_does_not_fit", Superuser,
                    "SELECT n AS id, CASE WHEN n = 3 THEN 2.5 ELSE n END AS small "
                    "FROM generate_series(1, 5) n",
                    R"([{"name": "id", "kind": "int32"}, {"name": "small", "kind": "int16"}])", 3,
                    "PostgreSQL: row 3, column \"small\": a decimal \"2.5\" does not fit a int16 "
                    "column"},
        FailureCase{"text_of_70000_bytes", Superuser,
                    "SELECT n AS id, CASE WHEN n = 2 THEN repeat('x', 70000) END AS label "
                    "FROM generate_series(1, 3) n",
                    R"([{"name": "id", "kind": "int32"}, {"name": "label"}])", 3,
                    "PostgreSQL: row 2, column \"label\": a text of 70000 bytes, more than the "
                    "65535"},
        FailureCase{"error_after_rows", Superuser,
                    "SELECT n AS id, 1 / (3 - n) AS small FROM generate_series(1, 5) n",
                    R"([{"name": "id", "kind": "int32"}, {"name": "small", "kind": "int16"}])", 22,
                    "PostgreSQL: row 3: the server failed: ERROR:  division by zero"},
        FailureCase{"server_goes_away", Superuser,
                    "SELECT n AS id FROM generate_series(1, 100000) n WHERE CASE WHEN n = 5000 "
                    "THEN pg_terminate_backend(pg_backend_pid()) ELSE true END",
                    IdColumn, 22, "terminating connection due to administrator command"}));

// Statements that would have the server write a file, as a superuser may:
// refused before they run, so no file is made.
TEST(PostgresFailure, AStatementThatWritesAServerFileNeverRuns) {
  const std::string folder = cluster().socketFolder();
  struct Writer {
    const char *name;
    std::string query;
  };
  // Inside the DO block the COPY is itself a quoted literal, so its quotes are doubled: of the
  // three after "/copied", two close the path and the last closes the literal.
  const Writer writers[] = {
      {"copy_to_a_file", "COPY (SELECT 1 AS id) TO '" + folder + "/copied'"},
      {"do_block", "DO $$BEGIN EXECUTE 'COPY (SELECT 1) TO ''" + folder + "/copied'''; END$$"},
  };
  for (const Writer &writer : writers) {
    // Both statements are checked by the same lines, so the trace tells which one failed.
    SCOPED_TRACE(writer.name);
    const std::string dir = makeTempDir();
    const std::string report = writeReport(
        dir, detailReport(json::parse(IdColumn),
                          {{"postgres", inCluster(Superuser)}, {"query", writer.query}}));
    const DatabaseExport result = exportToFile(report, dir + "/out.csv");
    EXPECT_EQ(result.exitCode, 21) << result.err;
    EXPECT_NE(result.err.find("the query returns no rows"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "old");
    struct stat info {};
    // stat returns 0 only when the path exists. Both statements name the same file, so one made by
    // the first would fail the second's check too.
    EXPECT_NE(stat((folder + "/copied").c_str(), &info), 0) << "the server wrote the file";
  }
}

}  // namespace
}  // namespace sepfmt::test
