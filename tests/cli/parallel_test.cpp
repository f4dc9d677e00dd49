// Exports on several threads against the same export on one: for every
// report of the examples and the test data, every job count from 2 to 8
// and chunks down to one record give the same bytes, the same messages and
// the same exit code; and a failure is the first one in record order.
#include <gtest/gtest.h>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

// Under the memory check every command runs in valgrind, at about a
// hundred times its cost: the sweeps then take their ends (the fewest and
// most jobs, one-record and whole chunks, the smallest and a middle piece),
// which the other builds' runs of the whole sweeps have between them.
template <typename T>
std::vector<T> sweep(std::vector<T> whole, std::vector<T> underMemoryCheck) {
  return exportIsWrapped() ? underMemoryCheck : whole;
}
const std::vector<std::string> JobCounts =
    sweep<std::string>({"2", "3", "4", "5", "6", "7", "8"}, {"2", "8"});
const std::vector<std::string> ChunkSizes =
    sweep<std::string>({"1", "2", "5", "1024"}, {"1", "1024"});

CommandResult exportOn(const std::string &jobs, const std::string &chunk,
                       std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--jobs", jobs, "--chunk-records", chunk});
  return runExport(arguments);
}

void expectSameOutcome(const CommandResult &result, const CommandResult &sequential) {
  EXPECT_EQ(result.exitCode, sequential.exitCode);
  EXPECT_EQ(result.err, sequential.err);
  EXPECT_EQ(result.out, sequential.out);
}

struct SweepCase {
  const char *name;
  std::string report;
  const char *profile;
  std::vector<std::string> options = {};
};

void PrintTo(const SweepCase &c, std::ostream *os) {
  *os << c.name;
}

class EveryJobCount : public testing::TestWithParam<SweepCase> {};

TEST_P(EveryJobCount, WritesTheBytesOfOneJob) {
  const SweepCase &c = GetParam();
  std::vector<std::string> arguments = {"--profile", dataPath(c.profile)};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back(c.report);
  const CommandResult sequential = exportOn("1", "1024", arguments);
  ASSERT_EQ(sequential.exitCode, 0) << sequential.err;
  ASSERT_FALSE(sequential.out.empty());
  for (const std::string &jobs : JobCounts) {
    for (const std::string &chunk : ChunkSizes) {
      SCOPED_TRACE("--jobs " + jobs + " --chunk-records " + chunk);
      expectSameOutcome(exportOn(jobs, chunk, arguments), sequential);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, EveryJobCount,
    testing::Values(SweepCase{"sales", examplePath("sales.json"), "plain.ini"},
                    SweepCase{"sales_german_chr",
                              examplePath("sales.json"),
                              "german.ini",
                              {"--format", "chr", "--separator", ";", "--quote", "'"}},
                    SweepCase{"contacts", examplePath("contacts.json"), "plain.ini"},
                    SweepCase{"contacts_options",
                              examplePath("contacts.json"),
                              "german.ini",
                              {"--options", examplePath("contacts.options")}},
                    SweepCase{"quarterly_grid", examplePath("quarterly.json"), "plain.ini"},
                    SweepCase{"features", dataPath("features.json"), "german.ini"},
                    SweepCase{"repeat", dataPath("repeat.json"), "plain.ini"},
                    SweepCase{"grid_groups", dataPath("grid_groups.json"), "plain.ini"},
                    // Two group levels, summaries of every function over groups and over
                    // the report, running and at boundaries, in every kind of section,
                    // and a group that comes back (a warning).
                    SweepCase{"chunked", dataPath("chunked.json"), "plain.ini"},
                    SweepCase{"chunked_german_standard",
                              dataPath("chunked.json"),
                              "german.ini",
                              {"--standard", "--header-row", "--format", "tsv"}}),
    [](const testing::TestParamInfo<SweepCase> &info) { return std::string(info.param.name); });

const std::string OneColumnReport =
    R"({"columns": [{"name": "name"}, {"name": "n", "kind": "int16"}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}, {"column": "n"}]},
                 {"kind": "footer", "fields": [{"summary": "count"}]}],
    "data": {"csv": "data.csv"}})";

// A data file of `records` records whose record `bad` (from 1; 0 for none)
// has a number that is none.
std::string dataWithBadRecord(int records, int bad, std::size_t nameLength = 8) {
  std::string data = "name,n\n";
  for (int i = 1; i <= records; ++i)
    data += std::string(nameLength, 'a') + "," + (i == bad ? "x" : std::to_string(i % 100)) + "\n";
  return data;
}

TEST(ParallelFailure, ABadRecordInAnyChunkFailsAsInOneJob) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", OneColumnReport);
  for (const int bad : sweep<int>({1, 2, 7, 30, 60}, {1, 30, 60})) {
    writeFile(dir + "/data.csv", dataWithBadRecord(60, bad));
    const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"),
                                                dir + "/report.json"};
    const CommandResult sequential = exportOn("1", "1024", arguments);
    ASSERT_EQ(sequential.exitCode, 3) << sequential.err;
    for (const std::string &jobs : sweep<std::string>({"3", "8"}, {"8"})) {
      for (const std::string &chunk : sweep<std::string>({"1", "4", "16"}, {"1", "16"})) {
        SCOPED_TRACE("bad record " + std::to_string(bad) + ", --jobs " + jobs +
                     " --chunk-records " + chunk);
        expectSameOutcome(exportOn(jobs, chunk, arguments), sequential);
        // Into a file: nothing is left, neither the file nor its temporary one.
        const CommandResult toFile = exportOn(
            jobs, chunk,
            {"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv", dir + "/report.json"});
        EXPECT_EQ(toFile.exitCode, 3);
        EXPECT_EQ(listDir(dir).size(), 2u) << "only the report and its data are left";
      }
    }
  }
}

// A data file parsed in pieces: every cut point, from one piece a line to
// pieces of many, gives what one thread reads, whatever lies at the cuts:
// line feeds inside quotes, CR LF, a byte-order mark, a quote inside an
// unquoted field (which misleads the quote count), a last line without a
// line end, and failures in a later piece.
struct PiecesCase {
  const char *name;
  const char *file;  // data.csv or data.jsonl
  std::string data;
};

void PrintTo(const PiecesCase &c, std::ostream *os) {
  *os << c.name;
}

std::string quotedLines(int records, const std::string &lineEnd) {
  std::string data = "name,n" + lineEnd;
  for (int i = 1; i <= records; ++i) {
    const std::string name =
        i % 3 == 0 ? "\"line" + lineEnd + "break \"\"q\"\", and\n" + std::to_string(i) + "\""
                   : "plain " + std::to_string(i);
    data += name + "," + std::to_string(i % 100) + lineEnd;
  }
  return data;
}

std::string jsonLines(int records, int bad) {
  std::string data;
  for (int i = 1; i <= records; ++i) {
    data += "{\"name\": \"n\\n" + std::to_string(i) +
            "\", \"n\": " + (i == bad ? "\"x\"" : std::to_string(i % 100)) + "}\n";
    if (i % 7 == 0) data += "\n";
  }
  return data;
}

std::string withoutLastLineEnd(std::string data) {
  data.pop_back();
  return data;
}

const std::vector<PiecesCase> PiecesCases = {
    {"quoted_line_feeds", "data.csv", quotedLines(40, "\n")},
    {"crlf", "data.csv", quotedLines(40, "\r\n")},
    {"byte_order_mark", "data.csv", "\xEF\xBB\xBF" + quotedLines(20, "\r\n")},
    {"no_last_line_end", "data.csv", withoutLastLineEnd(quotedLines(21, "\n"))},
    {"no_last_line_end_quoted", "data.csv",
     "n,name\n1,a\n2,\"b\nc\"\n3,d\n4,e\n5,\"f\"\"\n\"\"g\""},
    {"cr_at_the_end", "data.csv", quotedLines(21, "\n") + "z,1\r"},
    {"blank_lines", "data.csv", "name,n\na,1\n\n\nb,2\n\n" + quotedLines(10, "\n").substr(7)},
    {"quote_inside_unquoted_field", "data.csv",
     "name,n\na,1\nb\"c,2\nd,3\n\"e\n\",4\nf,5\n" + quotedLines(10, "\n").substr(7)},
    {"bad_record_late", "data.csv", dataWithBadRecord(60, 45)},
    {"text_after_closing_quote_late", "data.csv",
     quotedLines(30, "\n") + "\"a\"b,1\n" + quotedLines(5, "\n").substr(7)},
    {"missing_field_late", "data.csv", quotedLines(30, "\n") + "abc\n" + "d,1\n"},
    {"quote_not_closed_at_the_end", "data.csv", quotedLines(30, "\n") + "\"abc,1\nd,2\n"},
    {"header_only", "data.csv", "name,n\n"},
    {"json_lines", "data.jsonl", jsonLines(40, 0)},
    {"json_lines_bad_record_late", "data.jsonl", jsonLines(40, 33)},
    {"json_lines_no_last_line_end", "data.jsonl", withoutLastLineEnd(jsonLines(20, 0))},
};

class DataInPieces : public testing::TestWithParam<PiecesCase> {};

TEST_P(DataInPieces, ReadsAsOneThreadReads) {
  const PiecesCase &c = GetParam();
  const std::string dir = makeTempDir();
  std::string report = OneColumnReport;
  if (std::string(c.file) != "data.csv")
    report.replace(report.find(R"("csv": "data.csv")"), 17, R"("jsonl": "data.jsonl")");
  writeFile(dir + "/report.json", report);
  writeFile(dir + "/" + c.file, c.data);
  const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"),
                                              dir + "/report.json"};
  const CommandResult sequential = exportOn("1", "1024", arguments);
  for (const std::string &jobs : sweep<std::string>({"2", "3", "8"}, {"3"})) {
    for (const std::string &pieceBytes : sweep<std::string>({"1", "7", "40", "300"}, {"1", "40"})) {
      SCOPED_TRACE("--jobs " + jobs + " --piece-bytes " + pieceBytes);
      std::vector<std::string> inPieces = {"--piece-bytes", pieceBytes};
      inPieces.insert(inPieces.end(), arguments.begin(), arguments.end());
      expectSameOutcome(exportOn(jobs, "4", inPieces), sequential);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DataInPieces, testing::ValuesIn(PiecesCases),
                         [](const testing::TestParamInfo<PiecesCase> &info) {
                           return std::string(info.param.name);
                         });

// A full disk and a bad record: which one the export meets first decides,
// as in one job. Each line takes 44 bytes: the first buffer of output goes
// out at about record 1,490.
TEST(ParallelFailure, AFailingWriteAndABadRecordFailAsInOneJob) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", OneColumnReport);
  for (const int bad : {500, 2000}) {
    writeFile(dir + "/data.csv", dataWithBadRecord(6000, bad, 40));
    const std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o",
                                                "/dev/full", dir + "/report.json"};
    const CommandResult sequential = exportOn("1", "1024", arguments);
    EXPECT_EQ(sequential.exitCode, bad == 500 ? 3 : 5) << sequential.err;
    for (const std::string chunk : {"100", "1024"}) {
      SCOPED_TRACE("bad record " + std::to_string(bad) + ", --chunk-records " + chunk);
      expectSameOutcome(exportOn("8", chunk, arguments), sequential);
    }
  }
}

}  // namespace
}  // namespace sepfmt::test
