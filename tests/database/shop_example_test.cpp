// The shop example (examples/shop.sql and its report) exported from SQLite
// and from PostgreSQL: both give the same bytes, groups and summaries
// included.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "build_paths.h"
#include "command_runner.h"
#include "database_reports.h"
#include "postgres_cluster.h"

namespace sepfmt::test {
namespace {

const std::string Expected = std::string(buildPaths::testData) + "/database/expected/shop.csv";

TEST(ShopExample, FromSqlite) {
  const std::string dir = makeTempDir();
  const std::string database = dir + "/shop.db";
  sqlite3 *handle = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &handle), SQLITE_OK);
  const int loaded =
      sqlite3_exec(handle, readFile(examplePath("shop.sql")).c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(handle);
  ASSERT_EQ(loaded, SQLITE_OK);
  const CommandResult result = runExport({"--profile", dataPath("plain.ini"), "--data-connection",
                                          database, examplePath("shop.json")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, readFile(Expected));
}

TEST(ShopExample, FromPostgres) {
  PostgresCluster &cluster = sharedCluster();
  cluster.execute("CREATE DATABASE shop");
  cluster.execute(readFile(examplePath("shop.sql")), "shop");
  // The example's report with its data on the server.
  nlohmann::json report = nlohmann::json::parse(readFile(examplePath("shop.json")));
  report["data"] = {{"postgres", cluster.connection("shop")}, {"query", report["data"]["query"]}};
  const std::string dir = makeTempDir();
  const CommandResult result =
      runExport({"--profile", dataPath("plain.ini"), writeReport(dir, report)});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, readFile(Expected));
}

}  // namespace
}  // namespace sepfmt::test
