// The record limit holds exactly in every reader and every piece size: a
// record of 64 MiB is exported, one byte more is refused with the same
// message and exit code, on one thread and on several, however the file is
// cut into pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.h"
#include "row_name.h"

namespace sepfmt::test {
namespace {

// The limit as the command states it (host/core/limits.h).
constexpr std::size_t LimitBytes = 64u << 20;

enum class Reader { Csv, JsonLines, Inline };

struct LimitCase {
  std::string name;
  Reader reader;
  std::vector<std::string> options;  // the jobs and piece size
  std::size_t recordBytes;
  friend void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }
};

const std::string Sections =
    R"("sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}]}, {"kind": "footer"}])";

// A JSON object of `bytes` bytes that holds the name "a": blanks fill it.
std::string paddedObject(std::size_t bytes) {
  const std::string head = R"({"name": "a")";
  return head + std::string(bytes - head.size() - 1, ' ') + "}";
}

// Writes the case's report and data into `dir`; the report's path. The
// long record comes first among the records and ends in CR LF, which is
// no part of it; a short record follows.
std::string writeInput(const LimitCase &c, const std::string &dir) {
  const std::string report = dir + "/report.json";
  const std::string columns = R"({"columns": [{"name": "name"}], )" + Sections;
  switch (c.reader) {
    case Reader::Csv:
      // A column the report does not know takes the bytes.
      writeFile(dir + "/data.csv",
                "name,pad\na," + std::string(c.recordBytes - 2, 'x') + "\r\nb,y\n");
      writeFile(report, columns + R"(, "data": {"csv": "data.csv"}})");
      break;
    case Reader::JsonLines:
      writeFile(dir + "/data.jsonl", paddedObject(c.recordBytes) + "\r\n{\"name\": \"b\"}\n");
      writeFile(report, columns + R"(, "data": {"jsonl": "data.jsonl"}})");
      break;
    case Reader::Inline:
      writeFile(report,
                columns + ", \"data\": [" + paddedObject(c.recordBytes) + ", {\"name\": \"b\"}]}");
      break;
  }
  return report;
}

// Where the message places the long record.
std::string placeOf(Reader reader) {
  switch (reader) {
    case Reader::Csv:
      return "data.csv: line 2: ";
    case Reader::JsonLines:
      return "data.jsonl: line 1: ";
    case Reader::Inline:
      return "report.json: data[0]: ";
  }
  return {};
}

std::vector<LimitCase> limitCases() {
  struct Run {
    const char *name;
    std::vector<std::string> options;
  };
  // One thread; several, in pieces of the default size (the long record
  // outgrows a piece), of 16 MiB (a piece grows to hold it), of the limit
  // itself, and of more than the file (no pieces).
  const std::vector<Run> fileRuns = {
      {"jobs1", {"--jobs", "1"}},
      {"jobs4_default_pieces", {"--jobs", "4"}},
      {"jobs4_pieces_16MiB", {"--jobs", "4", "--piece-bytes", "16777216"}},
      {"jobs4_pieces_64MiB", {"--jobs", "4", "--piece-bytes", "67108864"}},
      {"jobs4_pieces_256MiB", {"--jobs", "4", "--piece-bytes", "268435456"}},
  };
  const std::vector<Run> inlineRuns = {{"jobs1", {"--jobs", "1"}}, {"jobs4", {"--jobs", "4"}}};
  struct Source {
    const char *name;
    Reader reader;
    const std::vector<Run> &runs;
  };
  std::vector<LimitCase> cases;
  for (const Source &source :
       {Source{"csv", Reader::Csv, fileRuns}, Source{"jsonl", Reader::JsonLines, fileRuns},
        Source{"inline", Reader::Inline, inlineRuns}}) {
    for (const Run &run : source.runs) {
      for (const std::size_t bytes : {LimitBytes, LimitBytes + 1}) {
        cases.push_back({std::string(source.name) + "_" + run.name +
                             (bytes == LimitBytes ? "_limit" : "_limit_plus_one"),
                         source.reader, run.options, bytes});
      }
    }
  }
  return cases;
}

class RecordLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(RecordLimit, TakesTheLimitAndRefusesOneByteMore) {
  // Under valgrind a record of 64 MiB takes minutes a run; the other
  // builds run every row.
  if (exportIsWrapped()) GTEST_SKIP() << "64 MiB records under the memory check";
  const LimitCase &c = GetParam();
  const std::string dir = makeTempDir();
  const std::string report = writeInput(c, dir);
  std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back(report);
  const CommandResult result = runExport(arguments);
  if (c.recordBytes <= LimitBytes) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(dir + "/out.csv"), "\"a\"\r\n\"b\"\r\n");
    return;
  }
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_EQ(result.err, "sepfmt-export: " + dir + "/" + placeOf(c.reader) +
                            "a record longer than 64 MiB (67108864 bytes), the most one record "
                            "may take\n");
  EXPECT_EQ(listDir(dir).size(), c.reader == Reader::Inline ? 1u : 2u) << "an output was left";
}

INSTANTIATE_TEST_SUITE_P(EveryReaderAndPieceSize, RecordLimit, testing::ValuesIn(limitCases()),
                         sepfmt::RowName());

}  // namespace
}  // namespace sepfmt::test
