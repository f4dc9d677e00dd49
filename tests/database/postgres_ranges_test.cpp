// A PostgreSQL query with a "key", read in ranges of that key on several
// connections in one snapshot: byte for byte the one-job export at every
// job count and range size, with groups and summaries across the ranges'
// ends; a query without a key, or with one that cannot be cut, read by one
// connection; a false key caught; names that would change the SQL kept out
// of it.
#include <gtest/gtest.h>

#include <set>

#include "command_runner.h"
#include "database_reports.h"
#include "postgres_cluster.h"

namespace sepfmt::test {
namespace {

using nlohmann::json;

// Keys with gaps (some ranges are empty), groups that run over several
// ranges, a group of one row, and amounts whose sums need every row.
constexpr const char *RangeRows = R"(
CREATE TABLE sales (id int8 PRIMARY KEY, region text, amount numeric, label text);
INSERT INTO sales
  SELECT n * 5 + (n % 4), 'r' || (n / 7), (n * 37 % 101) - 50.25, 'row ' || n
  FROM generate_series(1, 90) n;
INSERT INTO sales VALUES (1000, 'last', 1, 'alone');
CREATE TABLE odd ("we""ird" int4, v text);
INSERT INTO odd SELECT n, 'v' || n FROM generate_series(1, 20) n;
CREATE TABLE dup (id int4, v text);
INSERT INTO dup VALUES (1, 'a'), (2, 'b'), (2, 'c'), (3, 'd');
CREATE TABLE holes (id int4, v text);
INSERT INTO holes VALUES (1, 'a'), (NULL, 'b'), (3, 'c');
CREATE TABLE wide (id int4, v int8);
INSERT INTO wide SELECT n, CASE WHEN n = 40 THEN 9999999999 ELSE n END FROM generate_series(1, 60) n;
CREATE ROLE limited LOGIN CONNECTION LIMIT 3;
GRANT SELECT ON sales TO limited;
)";

PostgresCluster &cluster() {
  static PostgresCluster &ready = []() -> PostgresCluster & {
    PostgresCluster &shared = sharedCluster();
    shared.execute(RangeRows);
    return shared;
  }();
  return ready;
}

json postgresData(const std::string &query, const std::string &key = {},
                  const std::string &user = "sepfmt") {
  json data = {
      {"postgres", "host=" + cluster().socketFolder() + " user=" + user + " dbname=postgres"},
      {"query", query}};
  if (!key.empty()) data["key"] = key;
  return data;
}

// Groups by region, with running and group summaries on each line and the
// report's in a footer.
json groupedReport(const json &data) {
  json report = json::parse(R"({
    "columns": [{"name": "id", "kind": "int32"}, {"name": "region"},
                {"name": "amount", "kind": "number", "format": {"decimals": 2}}, {"name": "label"}],
    "groups": [{"key": "region"}],
    "sections": [
      {"kind": "header"},
      {"kind": "groupHeader", "level": 1, "fields": [{"column": "region"}]},
      {"kind": "detail", "fields": [{"column": "id"}, {"column": "label"}, {"column": "amount"},
        {"summary": "sum", "column": "amount", "over": "group", "level": 1},
        {"summary": "count", "column": "id"}]},
      {"kind": "groupFooter", "level": 1, "fields": [{"column": "region"},
        {"summary": "sum", "column": "amount", "over": "group"},
        {"summary": "min", "column": "amount", "over": "group"},
        {"summary": "max", "column": "amount", "over": "group"}]},
      {"kind": "footer", "fields": [{"summary": "sum", "column": "amount"},
        {"summary": "count", "column": "id"}]}]
  })");
  report["data"] = data;
  return report;
}

DatabaseExport exportWith(const std::string &dir, const json &report,
                          const std::vector<std::string> &options) {
  return exportToFile(writeReport(dir, report), dir + "/out.csv", options);
}

TEST(PostgresRanges, EveryJobCountAndRangeSizeGivesTheOneJobBytes) {
  const std::string dir = makeTempDir();
  const json report =
      groupedReport(postgresData("SELECT id, region, amount, label FROM sales ORDER BY id", "id"));
  const DatabaseExport alone = exportWith(dir, report, {"--jobs", "1"});
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  // The key changes nothing read by one job.
  const DatabaseExport unkeyed = exportWith(
      dir, groupedReport(postgresData("SELECT id, region, amount, label FROM sales ORDER BY id")),
      {"--jobs", "1"});
  ASSERT_EQ(unkeyed.out, alone.out);
  ASSERT_NE(alone.out.find("\"last\""), std::string::npos);

  for (const char *keys : {"1", "2", "5", "17", "400"}) {
    for (int jobs = 2; jobs <= 16; ++jobs) {
      const DatabaseExport ranged =
          exportWith(dir, report, {"--jobs", std::to_string(jobs), "--chunk-records", keys});
      ASSERT_EQ(ranged.exitCode, 0) << ranged.err;
      ASSERT_EQ(ranged.out, alone.out) << jobs << " jobs, ranges of " << keys << " keys";
    }
  }
}

TEST(PostgresRanges, JobsShareTheConnectionsTheServerAllows) {
  const std::string dir = makeTempDir();
  const std::string query = "SELECT id, region, amount, label FROM sales ORDER BY id";
  const DatabaseExport alone =
      exportWith(dir, groupedReport(postgresData(query, "id")), {"--jobs", "1"});
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  // The user may hold three connections: the snapshot's and two for eight jobs.
  const DatabaseExport ranged = exportWith(dir, groupedReport(postgresData(query, "id", "limited")),
                                           {"--jobs", "8", "--chunk-records", "3"});
  ASSERT_EQ(ranged.exitCode, 0) << ranged.err;
  EXPECT_EQ(ranged.out, alone.out);
}

// How the rows were read, as each row's server process saw the statement
// that read it: "true" for a key range's (the query inside a condition on
// the key), "false" for the query read whole (as texts, quoted).
std::set<std::string> howRead(const std::string &output) {
  std::set<std::string> ways;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = output.find("\r\n", at);
    const std::string line = output.substr(at, end - at);
    ways.insert(line.substr(line.find(',') + 1));
    at = end + 2;
  }
  return ways;
}

struct ReaderCase {
  const char *name;
  const char *query;
  const char *key;
  bool inRanges;
  const char *rangeKeys = "20";
};

void PrintTo(const ReaderCase &c, std::ostream *os) {
  *os << c.name;
}

class PostgresReaders : public testing::TestWithParam<ReaderCase> {};

TEST_P(PostgresReaders, OnlyAnIntegerKeyIsReadInRanges) {
  const ReaderCase &c = GetParam();
  const std::string dir = makeTempDir();
  const json report =
      detailReport(json::parse(R"([{"name": "id", "kind": "int32"}, {"name": "how"}])"),
                   postgresData(c.query, c.key));
  const DatabaseExport one = exportWith(dir, report, {"--jobs", "1"});
  const DatabaseExport many =
      exportWith(dir, report, {"--jobs", "4", "--chunk-records", c.rangeKeys});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(many.exitCode, 0) << many.err;
  EXPECT_EQ(howRead(one.out), std::set<std::string>{"\"false\""});
  EXPECT_EQ(howRead(many.out), std::set<std::string>{c.inRanges ? "\"true\"" : "\"false\""})
      << many.out;
  EXPECT_EQ(std::count(many.out.begin(), many.out.end(), '\n'), 91);
}

// Whether the statement that reads a row is a key range's; the pattern is
// split so that the query's own text does not hold it.
#define HOW_READ "(strpos(current_query(), 'AS q' || ' WHERE') > 0)::text AS how"

INSTANTIATE_TEST_SUITE_P(
    Keys, PostgresReaders,
    testing::Values(
        ReaderCase{"integer_key", "SELECT id, " HOW_READ " FROM sales ORDER BY id", "id", true},
        ReaderCase{"fewer_keys_than_two_ranges", "SELECT id, " HOW_READ " FROM sales ORDER BY id",
                   "id", false, "1000"},
        ReaderCase{"no_key", "SELECT id, " HOW_READ " FROM sales ORDER BY id", "", false},
        ReaderCase{"text_key", "SELECT id, " HOW_READ ", label FROM sales ORDER BY label", "label",
                   false},
        ReaderCase{"trailing_semicolon_and_comment",
                   "SELECT id, " HOW_READ " FROM sales ORDER BY id; -- all", "id", false},
        ReaderCase{"trailing_semicolon", "SELECT id, " HOW_READ " FROM sales ORDER BY id ;\n", "id",
                   true}));

TEST(PostgresRanges, AKeyNameIsQuotedNeverPasted) {
  const std::string dir = makeTempDir();
  // A column whose name holds a quote is the key as it stands.
  const json odd =
      detailReport(json::parse(R"([{"name": "we\"ird", "kind": "int32"}, {"name": "v"}])"),
                   postgresData("SELECT * FROM odd ORDER BY 1", "we\"ird"));
  const DatabaseExport one = exportWith(dir, odd, {"--jobs", "1"});
  const DatabaseExport many = exportWith(dir, odd, {"--jobs", "3", "--chunk-records", "4"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(many.exitCode, 0) << many.err;
  EXPECT_EQ(many.out, one.out);

  // A key that would end the name and add a statement names no column.
  const json hostile =
      detailReport(json::parse(R"([{"name": "id", "kind": "int32"}])"),
                   postgresData("SELECT id FROM dup ORDER BY id", "id\" > 0; DROP TABLE dup; --"));
  for (const char *jobs : {"1", "4"}) {
    const DatabaseExport refused = exportWith(dir, hostile, {"--jobs", jobs});
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    EXPECT_NE(refused.err.find("names no column of the query"), std::string::npos) << refused.err;
  }
  EXPECT_NO_THROW(cluster().execute("SELECT count(*) FROM dup"));
}

struct FalseKeyCase {
  const char *name;
  const char *query;
  const char *key;
  int exitCode;
  const char *words;
};

void PrintTo(const FalseKeyCase &c, std::ostream *os) {
  *os << c.name;
}

class PostgresFalseKey : public testing::TestWithParam<FalseKeyCase> {};

TEST_P(PostgresFalseKey, FailsAtEveryJobCountAndLeavesTheOutput) {
  const FalseKeyCase &c = GetParam();
  const std::string dir = makeTempDir();
  const json report =
      detailReport(json::parse(R"([{"name": "id", "kind": "int32"}, {"name": "v"}])"),
                   postgresData(c.query, c.key));
  for (const char *jobs : {"1", "2", "5"}) {
    const DatabaseExport result = exportWith(dir, report, {"--jobs", jobs, "--chunk-records", "1"});
    EXPECT_EQ(result.exitCode, c.exitCode) << jobs << " jobs: " << result.err;
    EXPECT_NE(result.err.find(c.words), std::string::npos) << jobs << " jobs: " << result.err;
    EXPECT_EQ(result.out, "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, PostgresFalseKey,
    testing::Values(FalseKeyCase{"not_unique", "SELECT id, v FROM dup ORDER BY id, v", "id", 22,
                                 "row 3: the \"key\" \"id\" is 2 after 2"},
                    FalseKeyCase{"descending", "SELECT id, v FROM dup ORDER BY id DESC, v", "id",
                                 22, "not in the ascending order of a unique key"},
                    FalseKeyCase{"ordered_by_another_column",
                                 "SELECT id, v FROM dup ORDER BY v DESC", "id", 22,
                                 "not in the ascending order of a unique key"},
                    FalseKeyCase{"null", "SELECT id, v FROM holes ORDER BY id NULLS FIRST", "id",
                                 22, "is null"},
                    FalseKeyCase{"no_such_column", "SELECT id, v FROM dup", "ident", 3,
                                 "the \"key\" \"ident\" names no column of the query"}));

TEST(PostgresRanges, AFailureNamesTheRowTheOneJobNames) {
  const std::string dir = makeTempDir();
  const json report = detailReport(
      json::parse(R"([{"name": "id", "kind": "int32"}, {"name": "v", "kind": "int32"}])"),
      postgresData("SELECT id, v FROM wide ORDER BY id", "id"));
  const DatabaseExport alone = exportWith(dir, report, {"--jobs", "1"});
  ASSERT_EQ(alone.exitCode, 3) << alone.err;
  ASSERT_NE(alone.err.find("row 40"), std::string::npos) << alone.err;
  for (const char *keys : {"1", "7"}) {
    const DatabaseExport ranged = exportWith(dir, report, {"--jobs", "4", "--chunk-records", keys});
    EXPECT_EQ(ranged.exitCode, alone.exitCode);
    EXPECT_EQ(ranged.err, alone.err);
    EXPECT_EQ(ranged.out, alone.out);
  }
}

}  // namespace
}  // namespace sepfmt::test
