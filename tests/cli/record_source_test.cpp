// Records read from CSV and JSON Lines data files.
#include "host/sources/record_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/core/host_error.h"
#include "host/report/report_parser.h"
#include "row_name.h"

namespace sepfmt::host {
namespace {

ReportModel modelWithData(const std::string &fileName, const std::string &content,
                          const std::string &dataKey) {
  // A folder of the test's own: test processes, also of several builds, run
  // side by side.
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = testing::TempDir() + "/sepfmt_" + test->test_suite_name() + "_" +
                          test->name() + "_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + fileName, std::ios::binary) << content;
  const nlohmann::json report = {
      {"columns", {{{"name", "name"}}, {{"name", "amount"}, {"kind", "number"}}}},
      {"sections", nlohmann::json::array()},
      {"data", {{dataKey, fileName}}}};
  return parseReport(report, dir + "/report.json");
}

std::vector<Record> readAll(RecordSource &source) {
  std::vector<Record> records;
  Record record;
  while (source.next(record)) records.push_back(record);
  return records;
}

TEST(CsvData, QuotedFieldsLineBreaksAndColumnOrder) {
  const ReportModel model = modelWithData(
      "data.csv", "amount,extra,name\r\n1.5,x,\"a, \"\"b\"\"\"\r\n\n-2,y,\"two\nlines\"\n,z,plain",
      "csv");
  const auto source = openRecordSource(model);
  const std::vector<Record> records = readAll(*source);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(std::get<std::string>(records[0][0]), "a, \"b\"");
  EXPECT_EQ(std::get<Decimal>(records[0][1]), *Decimal::parse("1.5"));
  EXPECT_EQ(std::get<std::string>(records[1][0]), "two\nlines");
  EXPECT_TRUE(isNull(records[2][1]));  // an empty number is nothing
  EXPECT_EQ(source->progress(), 1.0);
}

// The names of the records of a CSV file: the header and `rows`.
std::vector<std::string> namesOf(const std::string &rows,
                                 const std::string &header = "amount,name\n") {
  const ReportModel model = modelWithData("names.csv", header + rows, "csv");
  const auto source = openRecordSource(model);
  std::vector<std::string> names;
  for (const Record &record : readAll(*source)) names.push_back(std::get<std::string>(record[0]));
  return names;
}

struct LineEndCase {
  const char *name;
  const char *rows;
  std::vector<std::string> names;
  friend void PrintTo(const LineEndCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<LineEndCase> lineEndCases() {
  return {
      {"cr_lf", "1,a\r\n2,b", {"a", "b"}},
      // The CR of the CR LF goes, and one CR before it.
      {"cr_before_cr_lf", "1,a\r\r\n", {"a"}},
      // A CR inside a line is text.
      {"cr_inside_a_line", "1,a\rb\n", {"a\rb"}},
      // A CR at the end of the file goes.
      {"cr_at_the_end", "1,a\r", {"a"}},
      // A quoted one stays.
      {"quoted_cr", "1,\"a\r\"\r\n", {"a\r"}},
      {"doubled_quotes", "1,\"\"\"\"\n1,\"x\"\"\"", {"\"", "x\""}},
      // Blank lines; an empty last field.
      {"blank_lines_and_empty_last_field", "\r\n1,a\n\r\n1,", {"a", ""}},
      {"quotes_inside_an_unquoted_field", "1,a\"b\"\n", {"a\"b\""}},
  };
}

class CsvLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(CsvLineEnds, CarriageReturnsQuotesAndTheEndOfTheFile) {
  const LineEndCase &c = GetParam();
  EXPECT_EQ(namesOf(c.rows), c.names);
}

INSTANTIATE_TEST_SUITE_P(CsvData, CsvLineEnds, ::testing::ValuesIn(lineEndCases()), RowName());

TEST(CsvData, RecordsAcrossTheReadBlocks) {
  // A record whose doubled quote and CR LF lie across the end of the first
  // block, at every place in turn. A value is at most 65,535 bytes, so the
  // long filler lies in a column the report does not know.
  const std::string header = "amount,name,extra\n";
  const std::string rows = "2,\"a\"\"b\",\r\n3,c,\r\n";
  for (std::size_t shift = 1; shift <= rows.size(); ++shift) {
    const std::string filler =
        "1,," + std::string(DataBlockSize - header.size() - shift - 4, 'x') + "\n";
    const std::vector<std::string> names = namesOf(filler + rows, header);
    ASSERT_EQ(names.size(), 3u) << shift;
    EXPECT_EQ(names[1], "a\"b") << shift;
    EXPECT_EQ(names[2], "c") << shift;
  }
  // A record longer than two blocks, its longest value (with a line
  // break) kept whole, then a bad record named by its line.
  const std::string longName = std::string(60000, 'y') + "\n" + std::string(9, 'z');
  const std::string padding = "\"" + std::string(DataBlockSize * 2, 'p') + "\n\"";
  const ReportModel model = modelWithData(
      "long.csv", header + "1,\"" + longName + "\"," + padding + "\n2,b,\nzz,c,\n", "csv");
  const auto source = openRecordSource(model);
  Record record;
  ASSERT_TRUE(source->next(record));
  EXPECT_EQ(std::get<std::string>(record[0]), longName);
  ASSERT_TRUE(source->next(record));
  try {
    source->next(record);
    ADD_FAILURE() << "a bad number was accepted";
  } catch (const HostError &error) {
    EXPECT_NE(std::string(error.what()).find("long.csv: line 6, column \"amount\""),
              std::string::npos)
        << error.what();
  }
}

struct CsvFaultCase {
  const char *name;
  const char *content;
  const char *message;
  friend void PrintTo(const CsvFaultCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<CsvFaultCase> csvFaultCases() {
  return {
      {"no_amount_column", "name\na\n", "the header line has no column \"amount\""},
      {"too_few_fields", "name,amount\na,1\nb\n",
       "data.csv: line 3, column \"amount\": missing; the line has 1 fields where the header has "
       "2"},
      {"too_many_fields", "name,amount\na,1,x\n",
       "data.csv: line 2, column 3: beyond the header; the line has 3 fields where the header has "
       "2"},
      {"quote_not_closed", "name,amount\na,1\nb,\"2\n",
       "data.csv: line 3, column \"amount\": a quoted field is not closed"},
      {"text_after_a_closing_quote", "name,amount\n\"a\nb\",1\n\"c\"d,2\n",
       "data.csv: line 4, column \"name\": text after a closing quote"},
      {"quote_not_closed_in_the_header", "name,\"amount\n",
       "data.csv: line 1, column 2: a quoted field is not closed"},
      {"not_a_number", "name,amount\na,1\nb,1x\n",
       "data.csv: line 3, column \"amount\": \"1x\" is not a valid number"},
  };
}

class CsvFaults : public ::testing::TestWithParam<CsvFaultCase> {};

TEST_P(CsvFaults, NameTheirLineAndColumn) {
  const CsvFaultCase &c = GetParam();
  const ReportModel model = modelWithData("data.csv", c.content, "csv");
  try {
    const auto source = openRecordSource(model);
    readAll(*source);
    ADD_FAILURE() << "no fault for " << c.content;
  } catch (const HostError &error) {
    EXPECT_EQ(error.kind(), ErrorKind::Report);
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(CsvData, CsvFaults, ::testing::ValuesIn(csvFaultCases()), RowName());

// The records of the report's own "data" array, read from its text: texts
// that hold quotes, brackets and backslashes, "data" written with an
// escape and before the other keys, a byte-order mark, blanks anywhere.
TEST(InlineData, RecordsComeFromTheReportsText) {
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string path =
      testing::TempDir() + "/sepfmt_" + test->name() + "_" + std::to_string(getpid()) + ".json";
  std::ofstream(path, std::ios::binary)
      << "\xEF\xBB\xBF { \"d\\u0061ta\" :[ {\"name\": \"a\\\"]},[{\"} ,{\"name\":\"b\\\\\"},\n"
         "  {\"name\": \"c\", \"amount\": 12345678901234567.89}\t] ,\n"
         " \"columns\": [{\"name\": \"name\"}, {\"name\": \"amount\", \"kind\": \"number\"}],"
         " \"sections\": []}";
  const ReportModel model = readReportFile(path);
  const auto source = openRecordSource(model);
  const std::vector<Record> records = readAll(*source);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(std::get<std::string>(records[0][0]), "a\"]},[{");
  EXPECT_EQ(std::get<std::string>(records[1][0]), "b\\");
  EXPECT_EQ(std::get<std::string>(records[2][0]), "c");
  EXPECT_EQ(std::get<Decimal>(records[2][1]).toString(), "12345678901234567.89");
  EXPECT_EQ(source->progress(), 1.0);
}

TEST(JsonLinesData, SkipsBlankLinesAndNamesABadOne) {
  const ReportModel model = modelWithData(
      "data.jsonl", "{\"name\": \"a\", \"amount\": 0.1}\n\n{\"amount\": null}\n{\"nme\": 1}\n",
      "jsonl");
  const auto source = openRecordSource(model);
  Record record;
  ASSERT_TRUE(source->next(record));
  EXPECT_EQ(std::get<Decimal>(record[1]).toString(), "0.1");  // exactly as written
  ASSERT_TRUE(source->next(record));
  EXPECT_TRUE(isNull(record[0]));
  try {
    source->next(record);
    ADD_FAILURE() << "an unknown column was accepted";
  } catch (const HostError &error) {
    EXPECT_NE(std::string(error.what()).find("line 4: unknown column \"nme\""), std::string::npos)
        << error.what();
  }
}

TEST(JsonLinesData, LinesAcrossTheReadBlocks) {
  // A line that ends just before, at and after the end of the first block,
  // one longer than two blocks (blanks after its longest value, which is
  // at most 65,535 bytes), CR LF line ends, and a last line without a line
  // feed; a bad value is named by its line.
  const std::string longName(60000, 'y');
  for (const std::size_t shift : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    const std::string filler =
        "{\"name\": \"x\"" + std::string(DataBlockSize - 13 - shift, ' ') + "}\r\n";
    const std::string content = filler + "{\"name\": \"" + longName + "\"" +
                                std::string(DataBlockSize * 2, ' ') + "}\n\r\n" +
                                "{\"name\": \"c\", \"amount\": 3}\n{\"amount\": \"zz\"}";
    const ReportModel model = modelWithData("blocks.jsonl", content, "jsonl");
    const auto source = openRecordSource(model);
    Record record;
    ASSERT_TRUE(source->next(record)) << shift;
    EXPECT_EQ(std::get<std::string>(record[0]), "x") << shift;
    ASSERT_TRUE(source->next(record)) << shift;
    EXPECT_EQ(std::get<std::string>(record[0]), longName) << shift;
    ASSERT_TRUE(source->next(record)) << shift;
    EXPECT_EQ(std::get<std::string>(record[0]), "c") << shift;
    try {
      source->next(record);
      ADD_FAILURE() << "a bad number was accepted";
    } catch (const HostError &error) {
      EXPECT_NE(std::string(error.what()).find("blocks.jsonl: line 5, column \"amount\""),
                std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace sepfmt::host
