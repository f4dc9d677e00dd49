// Records read from CSV and JSON Lines data files.
#include "host/report/record_source.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/core/host_error.h"
#include "host/report/report_parser.h"

namespace sepfmt::host {
namespace {

ReportModel modelWithData(const std::string &fileName, const std::string &content,
                          const std::string &dataKey) {
  const std::string dir = testing::TempDir();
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

TEST(CsvData, FaultsNameTheirLine) {
  const struct {
    const char *content;
    const char *message;
  } cases[] = {
      {"name\na\n", "the header line has no column \"amount\""},
      {"name,amount\na,1\nb\n", "data.csv: line 3: 1 fields where the header has 2"},
      {"name,amount\na,1\n\"b,2\n", "data.csv: line 3: a quoted field is not closed"},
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

}  // namespace
}  // namespace sepfmt::host
