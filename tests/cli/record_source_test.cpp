// Records read from CSV and JSON Lines data files.
#include "host/report/record_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/core/host_error.h"
#include "host/report/report_parser.h"

namespace sepfmt::host {
namespace {

ReportModel modelWithData(const std::string &fileName, const std::string &content,
                          const std::string &dataKey) {
  // A folder of the test's own: test processes run side by side.
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir =
      testing::TempDir() + "/sepfmt_" + test->test_suite_name() + "_" + test->name();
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

TEST(CsvData, CarriageReturnsQuotesAndTheEndOfTheFile) {
  const struct {
    const char *rows;
    std::vector<std::string> names;
  } cases[] = {
      {"1,a\r\n2,b", {"a", "b"}},
      {"1,a\r\r\n", {"a"}},        // the CR of the CR LF goes, and one CR before it
      {"1,a\rb\n", {"a\rb"}},      // a CR inside a line is text
      {"1,a\r", {"a"}},            // a CR at the end of the file goes
      {"1,\"a\r\"\r\n", {"a\r"}},  // a quoted one stays
      {"1,\"\"\"\"\n1,\"x\"\"\"", {"\"", "x\""}},
      {"\r\n1,a\n\r\n1,", {"a", ""}},  // blank lines; an empty last field
      {"1,a\"b\"\n", {"a\"b\""}},      // quotes inside an unquoted field
  };
  for (const auto &c : cases) EXPECT_EQ(namesOf(c.rows), c.names) << testing::PrintToString(c.rows);
}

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

TEST(CsvData, FaultsNameTheirLine) {
  const struct {
    const char *content;
    const char *message;
  } cases[] = {
      {"name\na\n", "the header line has no column \"amount\""},
      {"name,amount\na,1\nb\n", "data.csv: line 3: 1 fields where the header has 2"},
      {"name,amount\na,1\n\"b,2\n", "data.csv: line 3: a quoted field is not closed"},
      {"name,amount\n\"a\nb\",1\n\"c\"d,2\n", "data.csv: line 4: text after a closing quote"},
      {"name,amount\na,1\nb,1x\n",
       "data.csv: line 3, column \"amount\": \"1x\" is not a valid number"},
  };
  for (const auto &c : cases) {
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
