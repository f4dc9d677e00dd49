// Every kind of failure of an export on several threads goes out in record
// and byte order, as on one: a summary or a group key that cannot be
// computed, a record that cannot be read, a character the encoding lacks,
// with or without compression, into a target that takes only so many
// bytes. Each gives the exit code, the message and the bytes written before
// it of --jobs 1.
#include <gtest/gtest.h>

#include "build_paths.h"
#include "command_runner.h"

namespace sepfmt::test {
namespace {

const std::string GroupedReport =
    R"({"columns": [{"name": "g", "kind": "number"}, {"name": "name"}, {"name": "n", "kind": "number"}],
    "groups": [{"key": "g"}],
    "sections": [{"kind": "header"}, {"kind": "groupHeader", "level": 1, "fields": [{"column": "g"}]},
                 {"kind": "detail", "fields": [{"column": "name"}, {"column": "n"}, {"summary": "sum", "column": "n"}]},
                 {"kind": "groupFooter", "level": 1, "fields": [{"summary": "count", "over": "group"}]},
                 {"kind": "footer", "fields": [{"summary": "sum", "column": "n"}]}],
    "data": {"csv": "data.csv"}})";

constexpr int Records = 5000;

enum class Failure { None, Summary, GroupKey, Record, Encoding };

// Records of about 60 bytes a line in groups of 50; the one at `at` (from
// 1) fails as `failure` says.
std::string dataFailingAt(Failure failure, int at) {
  std::string data = "g,name,n\n";
  for (int i = 1; i <= Records; ++i) {
    std::string g = std::to_string(i / 50);
    std::string name = "name of record " + std::to_string(i) + ", padded to length";
    std::string n = std::to_string(i % 100);
    if (failure == Failure::Summary && i == at) n = std::string(37, '9');
    // Two keys whose comparison needs more digits than a number holds.
    if (failure == Failure::GroupKey && i == at - 1) g = "1" + std::string(19, '0');
    if (failure == Failure::GroupKey && i == at) g = "0.000000000000000001";
    if (failure == Failure::Record && i == at) n = "x";
    if (failure == Failure::Encoding && i == at) name = "caf\xC3\xA9";
    data += g + ",\"" + name + "\"," + n + "\n";
  }
  return data;
}

struct OrderCase {
  const char *name;
  Failure failure;
  std::vector<std::string> options = {};
};

void PrintTo(const OrderCase &c, std::ostream *os) {
  *os << c.name;
}

const std::vector<OrderCase> OrderCases = {
    {"target_only", Failure::None},
    {"summary", Failure::Summary},
    {"group_key", Failure::GroupKey},
    {"record", Failure::Record},
    {"encoding", Failure::Encoding, {"--encoding", "US-ASCII"}},
    {"record_gzip", Failure::Record, {"--compress", "gzip"}},
    {"summary_zstd", Failure::Summary, {"--compress", "zstd"}},
    {"encoding_gzip", Failure::Encoding, {"--encoding", "US-ASCII", "--compress", "gzip"}},
};

// The command with its standard output limited to `limit` bytes (none
// when empty): past it a write fails (SIGXFSZ ignored, so the write says
// so instead of ending the process).
CommandResult exportInto(const std::string &limit, std::vector<std::string> arguments) {
  if (limit.empty()) return runExport(arguments);
  std::vector<std::string> command = {"-c", "trap '' XFSZ; exec prlimit --fsize=\"$0\" -- \"$@\"",
                                      limit};
  if (exportIsWrapped()) command.emplace_back(std::getenv("SEPFMT_TEST_EXPORT_WRAPPER"));
  command.emplace_back(buildPaths::exportCommand);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runCommand("/bin/sh", command);
}

class EveryFailureKind : public testing::TestWithParam<OrderCase> {};

TEST_P(EveryFailureKind, GoesOutInRecordOrder) {
  const OrderCase &c = GetParam();
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", GroupedReport);
  const bool wrapped = exportIsWrapped();
  // Early: inside the first chunk and the first buffer. Late: after the
  // first buffers went out (or failed).
  for (const int at : {60, Records - 10}) {
    writeFile(dir + "/data.csv", dataFailingAt(c.failure, at));
    // Nothing taken, part taken (the failure before or after it), all.
    for (const std::string limit : {"0", "100000", ""}) {
      std::vector<std::string> arguments = {"--profile", dataPath("plain.ini")};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.push_back(dir + "/report.json");
      std::vector<std::string> oneJob = {"--jobs", "1"};
      oneJob.insert(oneJob.end(), arguments.begin(), arguments.end());
      const CommandResult sequential = exportInto(limit, oneJob);
      if (c.failure != Failure::None || !limit.empty()) {
        EXPECT_NE(sequential.exitCode, 0) << "record " << at << ", limit " << limit;
      }
      for (const std::string jobs : {"2", "3", "8", "16"}) {
        if (wrapped && jobs != "3") continue;
        for (const std::string chunk : {"7", "1024"}) {
          SCOPED_TRACE(std::string(c.name) + ": record " + std::to_string(at) + ", limit " +
                       (limit.empty() ? "none" : limit) + ", --jobs " + jobs + " --chunk-records " +
                       chunk);
          std::vector<std::string> parallel = {"--jobs", jobs, "--chunk-records", chunk};
          parallel.insert(parallel.end(), arguments.begin(), arguments.end());
          const CommandResult result = exportInto(limit, parallel);
          EXPECT_EQ(result.exitCode, sequential.exitCode);
          EXPECT_EQ(result.err, sequential.err);
          EXPECT_EQ(result.out.size(), sequential.out.size());
          EXPECT_TRUE(result.out == sequential.out) << "the bytes written before the failure";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryFailureKind, testing::ValuesIn(OrderCases),
                         [](const testing::TestParamInfo<OrderCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sepfmt::test
