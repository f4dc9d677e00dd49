// Reports over ODBC, exported through sepfmt-export and the real plug-in:
// a MariaDB server of the test's own through Debian's MariaDB driver (every
// SQL type by its exact value, the ways to connect, every failure with its
// SQLSTATE, never the password, and nothing written), connection texts that
// would load a library or touch a file refused unrun, and SQLite and
// PostgreSQL through their ODBC drivers giving the bytes of their own
// sources.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <stdexcept>

#include "command_runner.h"
#include "database_reports.h"
#include "mariadb_server.h"
#include "postgres_cluster.h"

namespace sepfmt::test {
namespace {

using nlohmann::json;

// Values at the edges of their types: -32768 is the least 16-bit integer, 18446744073709551615 is
// 2^64 - 1, and the DECIMAL has 30 digits, more than a double can keep. Row 2 has only its id, so
// its other columns are NULL. The tests of refused writes count on exactly these two rows. In
// "wide" the label's length is the id modulo 50.
constexpr const char *TypedRows = R"(
CREATE TABLE typed (id INT, small SMALLINT, big BIGINT, huge BIGINT UNSIGNED, exact DECIMAL(30,10),
                    ratio DOUBLE, single FLOAT, bit BIT(1), flag BOOLEAN, day DATE, clock TIME,
                    moment DATETIME, fine DATETIME(6), label VARCHAR(40), note TEXT, bytes BLOB);
INSERT INTO typed VALUES (1, -32768, -9223372036854775808, 18446744073709551615,
                          -12345678901234567890.0123456789, 0.1, 0.1, 1, TRUE, '1899-12-31',
                          '13:45:30', '2024-02-29 23:59:59', '2024-03-05 13:45:30.25',
                          'ünïcode 😀', 'a "quoted", text', 'xy');
INSERT INTO typed (id) VALUES (2);
CREATE TABLE wide (id INT, label TEXT);
INSERT INTO wide SELECT seq, REPEAT('w', seq % 50) FROM seq_1_to_50000;
)";

// The server of this process with the tests' tables.
MariadbServer &server() {
  // The static's initializer runs once in the process, however many tests call this; a second run
  // would fail at CREATE TABLE. The first call also starts the server.
  static MariadbServer &ready = []() -> MariadbServer & {
    MariadbServer &shared = sharedMariadb();
    shared.execute(TypedRows);
    return shared;
  }();
  return ready;
}

// `text` with every "SOCKET" made the server's socket.
std::string onServer(std::string text) {
  const std::string socket = server().socket();
  // The search goes on after the inserted path, so the replacement itself is never searched. The 6
  // below is the length of "SOCKET".
  for (std::size_t at = text.find("SOCKET"); at != std::string::npos;
       at = text.find("SOCKET", at + socket.size()))
    text.replace(at, 6, socket);
  return text;
}

std::vector<std::string> onServer(const std::vector<std::string> &texts) {
  std::vector<std::string> made;
  for (const std::string &text : texts) made.push_back(onServer(text));
  return made;
}

// These texts are made before main runs, when no server has started and its path is unknown. They
// hold the word SOCKET instead, which onServer() replaces when a test uses them.
const std::string Root = "Driver=MariaDB;Socket=SOCKET;Database=shop;User=root";
const std::string Ann =
    std::string("Driver=MariaDB;Socket=SOCKET;Database=shop;User=") + MariadbServer::PasswordUser;
// The braces keep the password's ";" from ending the value early.
const std::string AnnWithPassword = Ann + ";PWD={" + MariadbServer::Password + "}";
constexpr const char *IdColumn = R"([{"name": "id", "kind": "int32"}])";

// Writes a report with the given connection and query, then exports it to out.csv in `dir`. SOCKET
// is replaced in the connection and the options, but not in the query or the environment. The
// environment is taken by value because the server's ODBC variables are added to it; they lead to
// the odbcinst.ini that registers all three drivers, so the SQLite and PostgreSQL tests start the
// MariaDB server as well.
DatabaseExport exportOdbc(const std::string &dir, const json &columns,
                          const std::string &connection, const std::string &query,
                          const std::vector<std::string> &options = {},
                          std::vector<std::string> environment = {}) {
  const std::string report =
      writeReport(dir, detailReport(columns, {{"odbc", onServer(connection)}, {"query", query}}));
  for (const std::string &entry : server().odbcEnvironment()) environment.push_back(entry);
  return exportToFile(report, dir + "/out.csv", onServer(options), environment);
}

TEST(OdbcData, EveryTypeKeepsItsExactValue) {
  const std::string dir = makeTempDir();
  const json columns = json::parse(R"([
    {"name": "small", "kind": "int16"},
    {"name": "big", "kind": "number", "format": {"decimals": 0, "thousands": ""}},
    {"name": "huge"},
    {"name": "exact", "kind": "number", "format": {"decimals": 10, "thousands": ""}},
    {"name": "ratio", "kind": "number", "format": {"decimals": 1}},
    {"name": "single"}, {"name": "bit", "kind": "boolean"}, {"name": "flag", "kind": "boolean"},
    {"name": "day", "kind": "date"}, {"name": "clock", "kind": "time"},
    {"name": "moment", "kind": "datetime"}, {"name": "fine"},
    {"name": "label"}, {"name": "note"}, {"name": "id", "kind": "int32"}
  ])");
  // The query also returns the "bytes" column, which the report leaves out; an unused binary
  // column must not fail the export, while the "binary_column" case below shows that a used one
  // does. The id comes first in the table and last in the report.
  const DatabaseExport result = exportOdbc(dir, columns, Root, "SELECT * FROM typed ORDER BY id");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Columns without a kind come out in quotes, the others bare. In the second row that tells the
  // NULLs apart by column: a text column gives "" and a number, boolean or date column gives
  // nothing between its commas. Quotes inside a text stand as they are.
  EXPECT_EQ(result.out,
            "-32768,-9223372036854775808,\"18446744073709551615\",-12345678901234567890.0123456789,"
            "0.1,\"0.1\",True,True,1899-12-31,13:45:30,2024-02-29 23:59:59,"
            "\"2024-03-05 13:45:30.25\",\"ünïcode 😀\",\"a \"quoted\", text\",1\r\n"
            ",,\"\",,,\"\",,,,,,\"\",\"\",\"\",2\r\n");
}

// Rows of several blocks (a TEXT column makes a block of few rows), each
// in its place, the columns in the report's order rather than the query's.
TEST(OdbcData, ManyRowsComeInBlocks) {
  const std::string dir = makeTempDir();
  const DatabaseExport result =
      exportOdbc(dir, json::parse(R"([{"name": "label"}, {"name": "id", "kind": "int32"}])"), Root,
                 "SELECT id, label FROM wide ORDER BY id");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::string expected;
  // The label's length follows the id, so a row that is lost, repeated or out of place changes the
  // bytes: id 49 has 49 letters, id 50 has none and id 51 has one.
  for (int id = 1; id <= 50000; ++id)
    expected += "\"" + std::string(static_cast<std::size_t>(id % 50), 'w') + "\"," +
                std::to_string(id) + "\r\n";
  EXPECT_EQ(result.out, expected);
}

// One way to reach the server. The connection goes into the report, the options onto the command
// line and the environment to the exporting process.
struct ConnectCase {
  const char *name;
  std::string connection;  // the report's; SOCKET is the server's socket
  std::vector<std::string> options;
  std::vector<std::string> environment;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Failures then show the case's name rather than the bytes of the struct.
void PrintTo(const ConnectCase &c, std::ostream *os) {
  *os << c.name;
}

class OdbcConnection : public testing::TestWithParam<ConnectCase> {};

// The query reads no table, so it works whichever database the connection picks, "mysql" included.
TEST_P(OdbcConnection, ReachesTheServer) {
  const ConnectCase &c = GetParam();
  const DatabaseExport result = exportOdbc(makeTempDir(), json::parse(IdColumn), c.connection,
                                           "SELECT 7 AS id", c.options, c.environment);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "7\r\n");
}

// In "command_line" the report names a data source that does not exist, which fails by itself (see
// "unknown_data_source"), so success shows that the option took the report's place. The last case
// gives a user but no password in the text, leaving the environment variable as its source.
INSTANTIATE_TEST_SUITE_P(
    Ways, OdbcConnection,
    testing::Values(ConnectCase{"driver_keywords", Root, {}, {}},
                    ConnectCase{"data_source", "DSN=shop", {}, {}},
                    ConnectCase{"data_source_overridden", "DSN=shop;Database=mysql", {}, {}},
                    ConnectCase{"command_line", "DSN=nowhere", {"--data-connection", Root}, {}},
                    ConnectCase{"password_in_braces", AnnWithPassword, {}, {}},
                    ConnectCase{"password_from_the_environment",
                                Ann,
                                {},
                                {std::string("SEPFMT_ODBC_PASSWORD=") + MariadbServer::Password}}));

// One failing export. The message is a part of the expected error output, not the whole. The exit
// codes tell the stages apart: 20 for connecting, 21 for the query, 3 for columns or values that
// do not fit the report.
struct FailureCase {
  const char *name;
  std::string connection;
  const char *query;
  const char *columns;
  int exitCode;
  const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os) {
  *os << c.name;
}

class OdbcFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(OdbcFailure, NamesItWithoutThePasswordAndLeavesTheOutput) {
  const FailureCase &c = GetParam();
  const std::string dir = makeTempDir();
  const DatabaseExport result = exportOdbc(dir, json::parse(c.columns), c.connection, c.query);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(MariadbServer::Password), std::string::npos) << result.err;
  // The password's last part is looked for as well, since a text cut at the ";" would show only a
  // piece of it. In the "malformed" case this piece is all the connection text holds, so only this
  // check covers it.
  EXPECT_EQ(result.err.find("zebra"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "old");
  // No file whose name begins with ".out.csv" may be left beside the output after a failure. rfind
  // with position 0 matches only at the start of the name, so out.csv itself does not count.
  for (const std::string &name : listDir(dir))
    EXPECT_EQ(name.rfind(".out.csv", 0), std::string::npos) << name;
}

// The real password is contained in the wrong one, so the test's search for it also catches an
// error that repeats the rejected text.
const std::string WrongPassword = Ann + ";PWD={not-" + MariadbServer::Password + "}";

// Each case gets past the stages before its own. "insert" yields no columns, while
// "insert_returning" does yield rows and so has to be stopped by the read-only state, 25006. The
// value cases put the bad value in a known row: seq 3 gives 2.5 for an int16, and seq 2 gives
// 70000 bytes against a limit of 65535. In "error_as_it_runs" the inner SELECT returns two rows
// where one is allowed, but only when seq is 3.
INSTANTIATE_TEST_SUITE_P(
    Failures, OdbcFailure,
    testing::Values(
        FailureCase{"wrong_password", WrongPassword, "SELECT 1 AS id", IdColumn, 20,
                    "ODBC: cannot connect: SQLSTATE 28000: [ma-"},
        FailureCase{"no_server", "Driver=MariaDB;Socket=SOCKET.none;User=root", "SELECT 1 AS id",
                    IdColumn, 20, "ODBC: cannot connect: SQLSTATE HY000: "},
        FailureCase{"unknown_data_source", "DSN=nowhere", "SELECT 1 AS id", IdColumn, 20,
                    "SQLSTATE IM002: [unixODBC][Driver Manager]Data source name not found"},
        FailureCase{"malformed", "Driver=MariaDB;PWD={zebra", "SELECT 1 AS id", IdColumn, 20,
                    "the connection text is malformed: a \"{\" has no \"}\""},
        FailureCase{"no_such_table", Root, "SELECT id FROM missing", IdColumn, 21,
                    "SQLSTATE 42S02: "},
        FailureCase{"insert", Root, "INSERT INTO typed (id) VALUES (9)", IdColumn, 21,
                    "ODBC: the query returns no rows"},
        FailureCase{"insert_returning", Root, "INSERT INTO typed (id) VALUES (9) RETURNING id",
                    IdColumn, 21, "SQLSTATE 25006: "},
        FailureCase{"column_missing", Root, "SELECT 1 AS ident", IdColumn, 3,
                    "the query has no column \"id\""},
        FailureCase{"binary_column", Root, "SELECT id, bytes FROM typed",
                    R"([{"name": "id", "kind": "int32"}, {"name": "bytes"}])", 3,
                    "ODBC: the query's column \"bytes\" is SQL_LONGVARBINARY, which no report "
                    "value holds"},
        FailureCase{"value_that_does_not_fit", Root,
                    "SELECT seq AS id, IF(seq = 3, 2.5, seq) AS small FROM seq_1_to_5",
                    R"([{"name": "id", "kind": "int32"}, {"name": "small", "kind": "int16"}])", 3,
                    "ODBC: row 3, column \"small\": a decimal \"2.5\" does not fit a int16"},
        FailureCase{"text_of_70000_bytes", Root,
                    "SELECT seq AS id, IF(seq = 2, REPEAT('x', 70000), '') AS label "
                    "FROM seq_1_to_3",
                    R"([{"name": "id", "kind": "int32"}, {"name": "label"}])", 3,
                    "ODBC: row 2, column \"label\": a text of more than 65535 bytes"},
        FailureCase{"text_with_a_nul", Root,
                    "SELECT 1 AS id, CONCAT('a', CONVERT(CHAR(0) USING utf8mb4), 'b') AS label",
                    R"([{"name": "id", "kind": "int32"}, {"name": "label"}])", 3,
                    "ODBC: row 1, column \"label\": the text holds a NUL byte"},
        FailureCase{"error_as_it_runs", Root,
                    "SELECT seq AS id FROM seq_1_to_5 WHERE IF(seq = 3, "
                    "(SELECT 1 UNION SELECT 2), 1)",
                    IdColumn, 21, "SQLSTATE 21000: "}));

// Texts that would have the driver manager or a driver load a library of
// the report's choosing, read a connection from a file, write one, or run
// a statement as it connects: refused before anything connects.
TEST(OdbcFailure, ATextThatLoadsALibraryOrTouchesAFileIsRefusedUnrun) {
  const std::string dir = makeTempDir();
  const std::string marker = dir + "/loaded";
  const std::string library = SEPFMT_MARKER_LIBRARY;
  // A real file that names the marker library: if FILEDSN were followed, the library would be
  // found and would leave its mark, so the refusal cannot be put down to a missing file.
  writeFile(dir + "/marker.dsn", "[ODBC]\nDriver=" + library + "\n");
  struct Refused {
    const char *name;
    std::string connection;
    const char *message;
  };
  // Several cases add one keyword to Root, which connects by itself, so the keyword is the only
  // ground for refusal. "LoadExt" is reported as LOADEXT, and "Driver" with "driver" counts as the
  // same keyword given twice: case makes no difference.
  const Refused refused[] = {
      {"library_path", "Driver=" + library + ";Socket=SOCKET", "is not the name of a driver"},
      {"library_path_in_braces", "DRIVER={" + library + "}", "is not the name of a driver"},
      {"unregistered_name", "Driver=MariaDB ODBC 9", "the registered drivers: \"MariaDB\", "},
      {"file_dsn", "FILEDSN=" + dir + "/marker.dsn", "may not give FILEDSN"},
      {"save_file", Root + ";SAVEFILE=" + dir + "/saved.dsn", "may not give SAVEFILE"},
      {"plugin_folder", Root + ";PLUGIN_DIR=" + dir, "may not give PLUGIN_DIR"},
      {"statement_at_connect", Root + ";INITSTMT={DELETE FROM typed}", "may not give INITSTMT"},
      {"sqlite_extension", "Driver=SQLite3;Database=x.db;LoadExt=" + library,
       "may not give LOADEXT"},
      {"driver_twice", "Driver=MariaDB;Socket=SOCKET;driver=" + library, "gives driver twice"},
  };
  for (const Refused &c : refused) {
    SCOPED_TRACE(c.name);
    const DatabaseExport result =
        exportOdbc(dir, json::parse(IdColumn), c.connection, "SELECT 1 AS id", {},
                   {"SEPFMT_MARKER_FILE=" + marker});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "old");
    struct stat info {};
    // The library's constructor creates this file as soon as it is loaded, so its absence shows
    // that no load took place. The cases share one folder, so a file left by one would fail the
    // later ones too.
    EXPECT_NE(stat(marker.c_str(), &info), 0) << "the library was loaded";
    EXPECT_NE(stat((dir + "/saved.dsn").c_str(), &info), 0) << "a file was written";
  }
  // The INITSTMT case would have emptied the table had its statement run, which the exit code
  // alone could not show.
  EXPECT_EQ(server().execute("SELECT COUNT(*) FROM typed"), "2\n");
}

// Statements that write, to the table or to a server file: refused, with
// the table and the file system as they were.
TEST(OdbcFailure, AStatementThatWritesChangesNothing) {
  // The server is started with --secure-file-priv set to its own folder, so it would accept this
  // path. Anywhere else it would refuse the file by itself, and the test would say nothing about
  // the export.
  const std::string outfile = server().folder() + "/outfile.csv";
  const std::string writers[] = {
      "INSERT INTO typed (id) VALUES (9)",
      "INSERT INTO typed (id) VALUES (9) RETURNING id",
      "DELETE FROM typed RETURNING id",
      "SELECT id INTO OUTFILE '" + outfile + "' FROM typed",
  };
  for (const std::string &writer : writers) {
    SCOPED_TRACE(writer);
    const DatabaseExport result = exportOdbc(makeTempDir(), json::parse(IdColumn), Root, writer);
    EXPECT_EQ(result.exitCode, 21) << result.err;
    EXPECT_EQ(result.out, "old");
    struct stat info {};
    EXPECT_NE(stat(outfile.c_str(), &info), 0) << "the server wrote the file";
    // The count and the highest id together: the inserted 9 would give "3\t9" and the DELETE a
    // count of 0. The client logs in anew for each call, so it sees what was committed.
    EXPECT_EQ(server().execute("SELECT COUNT(*), MAX(id) FROM typed"), "2\t2\n");
  }
}

// The same query on the same rows through a database's own source and
// through its ODBC driver: the same bytes.
struct SameBytesCase {
  const char *name;
  json data;         // the database's own source
  std::string odbc;  // the ODBC connection text
};

// The ratio appears twice, as a number with three decimals and as text, so both the rounding and
// the spelling of a double are compared.
constexpr const char *SameColumns = R"([
  {"name": "id", "kind": "int32"}, {"name": "big", "kind": "number", "format": {"decimals": 0}},
  {"name": "exact", "kind": "number", "format": {"decimals": 4}},
  {"name": "ratio", "kind": "number", "format": {"decimals": 3}}, {"name": "ratio_text"},
  {"name": "label"}, {"name": "day", "kind": "date"}, {"name": "moment", "kind": "datetime"}
])";
constexpr const char *SameQuery =
    "SELECT id, big, exact, ratio, ratio AS ratio_text, label, day, moment FROM same ORDER BY id";

// Exports the same query twice, first through the database's own source and then over ODBC, and
// compares the files. The table "same" must already hold SameRows.
void expectSameBytes(const json &ownData, const std::string &odbc,
                     const std::vector<std::string> &environment) {
  const std::string dir = makeTempDir();
  const json columns = json::parse(SameColumns);
  json own = ownData;
  own["query"] = SameQuery;
  const DatabaseExport direct =
      exportToFile(writeReport(dir, detailReport(columns, own)), dir + "/out.csv");
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  const DatabaseExport overOdbc =
      exportOdbc(makeTempDir(), columns, odbc, SameQuery, {}, environment);
  ASSERT_EQ(overOdbc.exitCode, 0) << overOdbc.err;
  EXPECT_EQ(overOdbc.out, direct.out);
  // Equal outputs could both be empty or cut short. A line that begins with id 3 shows that the
  // last row was reached.
  EXPECT_NE(direct.out.find("\r\n3,"), std::string::npos) << direct.out;
}

// 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour through a
// double would end in 2. Row 2 has an empty label and row 3 a NULL one, with small and negative
// numbers and a date before 1970 between them.
constexpr const char *SameRows = R"(
INSERT INTO same VALUES (1, 9007199254740993, 1234.5678, 0.1, 'ünï "q", 😀', '2024-02-29',
                         '2024-03-05 13:45:30');
INSERT INTO same VALUES (2, -42, -0.0001, 1.5e-7, '', '1899-12-31', '1970-01-01 00:00:00');
INSERT INTO same VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL);
)";

TEST(OdbcData, SqliteGivesTheBytesOfItsOwnSource) {
  const std::string dir = makeTempDir();
  const std::string file = dir + "/same.db";
  sqlite3 *database = nullptr;
  sqlite3_open(file.c_str(), &database);
  const std::string sql =
      std::string(
          "CREATE TABLE same (id INTEGER, big INTEGER, exact NUMERIC, ratio REAL, "
          "label TEXT, day DATE, moment TIMESTAMP);") +
      SameRows;
  char *error = nullptr;
  const int made = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error);
  sqlite3_free(error);
  sqlite3_close(database);
  // Checked only after the handle is closed, because a failed ASSERT returns from the test at
  // once.
  ASSERT_EQ(made, SQLITE_OK);
  expectSameBytes({{"sqlite", file}}, "Driver=SQLite3;Database=" + file, {});
}

// The cluster is shared by the whole test process, so "same" can be created there only once.
TEST(OdbcData, PostgresqlGivesTheBytesOfItsOwnSource) {
  PostgresCluster &cluster = sharedCluster();
  cluster.execute(std::string("CREATE TABLE same (id int4, big int8, exact numeric(12,4), "
                              "ratio float8, label text, day date, moment timestamp);") +
                  SameRows);
  expectSameBytes({{"postgres", cluster.connection()}},
                  "Driver=PostgreSQL;Servername=" + cluster.socketFolder() +
                      ";Database=postgres;Username=" + PostgresCluster::Superuser,
                  {});
}

// PostgreSQL's driver streams the rows with UseDeclareFetch: a server that
// ends the session after the first rows fails the reading, not the query.
TEST(OdbcFailure, AServerThatGoesAwayWhileRowsAreReadFailsTheReading) {
  // With Fetch=100 the driver takes 100 rows at a time, so row 5000 falls in the 50th batch, after
  // 4900 rows have arrived. The CASE keeps pg_terminate_backend from being called for any other
  // row, and it ends only this session, not the shared cluster.
  PostgresCluster &cluster = sharedCluster();
  const DatabaseExport result = exportOdbc(
      makeTempDir(), json::parse(IdColumn),
      "Driver=PostgreSQL;Servername=" + cluster.socketFolder() +
          ";Database=postgres;UseDeclareFetch=1;Fetch=100;Username=" + PostgresCluster::Superuser,
      "SELECT n AS id FROM generate_series(1, 100000) n WHERE CASE WHEN n = 5000 "
      "THEN pg_terminate_backend(pg_backend_pid()) ELSE true END");
  // 22 stands for a failure while reading rows, as against 21 for the query. The row's number and
  // the SQLSTATE are left open, and the check asks only that both are named.
  EXPECT_EQ(result.exitCode, 22) << result.err;
  EXPECT_NE(result.err.find("ODBC: row "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("SQLSTATE "), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "old");
}

}  // namespace
}  // namespace sepfmt::test
