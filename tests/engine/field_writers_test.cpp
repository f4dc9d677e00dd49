// Fields and cells as text: the source by value kind, the written form, the
// writeOutput calls piece by piece and the statuses of the writers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/comma_removal.h"
#include "engine_fixture.h"
#include "locale/format_specs.h"
#include "platform/heap.h"

namespace sepfmt::testing {
namespace {

using FieldWriters = EngineTest;

// Header and footer without fields: the record's line is the detail's alone.
host::MemorySection &bareReport(ReportBuilder &report) {
  report.section(HeaderSection);
  host::MemorySection &detail = report.detail();
  report.section(FooterSection);
  return detail;
}

// The calls other than the section announcements.
std::vector<host::HostCall> fieldCalls(const RecordingJobServices &host) {
  std::vector<host::HostCall> calls;
  for (const host::HostCall &call : host.calls()) {
    if (call.callback != Callback::BeginSection && call.callback != Callback::EndSection) {
      calls.push_back(call);
    }
  }
  return calls;
}

TEST_F(FieldWriters, TextNumberAndDateAsTheReportShowsThem) {
  ReportBuilder report;
  host::MemoryObject &object = bareReport(report).object();
  object.field(RPX_KIND_TEXT, textOnly("Smith, J."));
  object.field(2, textOnly("1,234,567.50"));
  object.field(RPX_KIND_DATE, textOnly("12/31/99"));
  RecordingJobServices host(report);
  TestFormat format(report.report());
  format.setSameNumberFormats(1);
  format.setSameDateFormats(1);
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.output(), "\"Smith, J.\",1234567.50,12/31/99\r\n");
}

TEST_F(FieldWriters, EveryValueKindOnTheReportAndTheValuePath) {
  profile_.setIntl("iCurrDigits=4\niDigits=3\n");
  enum Path { Report, Number, Date };
  const struct {
    std::uint16_t kind;
    std::uint16_t sameNumbers;
    std::uint16_t sameDates;
    Path path;
    const char *written;
    std::int16_t decimalPlaces;  // number path only
    std::uint16_t roundingCode;
  } cases[] = {
      {0, 0, 0, Number, "(34)", 0, 0},        {1, 0, 0, Number, "(34)", 0, 0},
      {2, 0, 0, Number, "(34)", 0, 0},        {3, 0, 0, Number, "(34)", 0, 0},
      {4, 0, 0, Number, "(34)", 0, 0},        {5, 0, 0, Number, "(34)", 0, 0},
      {6, 0, 0, Number, "(34)", 3, 3},        {7, 0, 0, Number, "(34)", 4, 2},
      {0, 1, 0, Report, "[r12r]", 0, 0},      {5, 1, 0, Report, "[r12r]", 0, 0},
      {6, 1, 0, Report, "[r12r]", 0, 0},      {7, 2, 0, Report, "[r12r]", 0, 0},
      {8, 0, 0, Report, "[r1,2r]", 0, 0},     {9, 0, 0, Date, "(3,4)", 0, 0},
      {9, 0, 1, Report, "[r1,2r]", 0, 0},     {9, 1, 0, Date, "(3,4)", 0, 0},
      {10, 0, 0, Report, "\"1,2\"", 0, 0},    {11, 0, 0, Report, "\"1,2\"", 0, 0},
      {12, 0, 0, Report, "[r1,2r]", 0, 0},    {300, 0, 0, Report, "[r1,2r]", 0, 0},
      {65535, 0, 0, Report, "[r1,2r]", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", same " + std::to_string(c.sameNumbers) +
                 "/" + std::to_string(c.sameDates));
    ReportBuilder report;
    host::MemoryField &field = bareReport(report).field(
        c.kind, {.part1 = "[", .part2 = "r", .text = "1,2", .part4 = "r", .part5 = "]"});
    field.formattedText({.part1 = "(", .text = "3,4", .part5 = ")"});
    RecordingJobServices host(report);
    TestFormat format(report.report());
    format.setSameNumberFormats(c.sameNumbers);
    format.setSameDateFormats(c.sameDates);
    ASSERT_EQ(runJob(format, host), StatusOk);
    EXPECT_EQ(host.output(), std::string(c.written) + "\r\n");
    EXPECT_EQ(format.getSameNumberFormats(), c.sameNumbers);

    // The text is fetched before anything of the field is written.
    const std::vector<host::HostCall> calls = fieldCalls(host);
    ASSERT_GE(calls.size(), 3u);
    if (c.path == Report) {
      EXPECT_EQ(calls[0].callback, Callback::GetReportText);
      EXPECT_EQ(calls[0].field, field.item());
      EXPECT_EQ(calls[1].callback, Callback::WriteOutput);
      EXPECT_EQ(host.callCount(Callback::FormatValue), 0u);
    } else {
      EXPECT_EQ(calls[0].callback, Callback::GetFieldValue);
      ASSERT_EQ(calls[1].callback, Callback::FormatValue);
      EXPECT_EQ(calls[2].callback, Callback::WriteOutput);
      EXPECT_EQ(calls[1].field, field.item());
      EXPECT_EQ(calls[1].value, field.value());
      EXPECT_EQ(calls[1].reserved, 0);
      EXPECT_EQ(host.callCount(Callback::GetReportText), 0u);
      if (c.path == Number) {
        EXPECT_EQ(calls[1].spec, &locale::localeState.job.numberFormatSpec);
        EXPECT_EQ(calls[1].decimalPlaces, c.decimalPlaces);
        EXPECT_EQ(calls[1].roundingCode, c.roundingCode);
      } else {
        EXPECT_EQ(calls[1].spec, &locale::localeState.job.dateFormatSpec);
      }
    }
  }
}

TEST_F(FieldWriters, EachPieceIsOneWriteAndTextsAreWrittenAsTheyAre) {
  const char *const text = "a\"b,c\r\nd";
  const struct {
    const char *quote;
    std::vector<std::string> writes;
  } cases[] = {
      {"\"", {"", "1", ",", "\"", text, "\"", "\r\n"}},
      {"<>", {"", "1", ",", "<>", text, "<>", "\r\n"}},
      {"", {"", "1", ",", "", text, "", "\r\n"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.quote);
    ReportBuilder report;
    host::MemoryObject &object = bareReport(report).object();
    object.field(1, textOnly("1"));
    object.field(RPX_KIND_TEXT, textOnly(text));
    RecordingJobServices host(report);
    TestFormat format(report.report());
    format.setQuote(c.quote);
    format.setSameNumberFormats(1);
    ASSERT_EQ(runJob(format, host), StatusOk);
    EXPECT_EQ(host.writes(), c.writes);
  }
}

TEST_F(FieldWriters, WrittenCountsThatDifferAndHostStatuses) {
  // Writes of the line: 1 "" (the line start), 2 quote, 3 "xyz", 4 quote, 5 CR LF.
  const struct {
    const char *name;
    std::uint32_t nth;
    int delta;             // used when status is 0
    std::uint16_t status;  // the host's answer
    std::uint16_t expected;
    const char *output;
    bool fieldDone;
  } cases[] = {
      {"the empty line start reported as one byte", 1, 1, 0, StatusShortWrite, "", false},
      {"one byte short", 3, -1, 0, StatusShortWrite, "\"xy", false},
      {"one byte more", 3, 1, 0, StatusShortWrite, "\"xyz", false},
      {"the host's own status", 3, 0, 9, 9, "\"", false},
      {"at the line end", 5, 0, 9, 9, "\"xyz\"", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ReportBuilder report;
    bareReport(report).field(RPX_KIND_TEXT, textOnly("xyz"));
    RecordingJobServices host(report);
    if (c.status != 0) {
      host.failCall(Callback::WriteOutput, c.nth, c.status);
    } else {
      host.offsetWritten(c.nth, c.delta);
    }
    TestFormat format(report.report());
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    EXPECT_EQ(format.processRecord(0, 0), c.expected);
    EXPECT_EQ(host.output(), c.output);
    EXPECT_EQ(host.callCount(Callback::WriteOutput), c.nth) << "no write after the failure";
    // A field that failed part-way leaves the line state as it was.
    EXPECT_EQ(format.lineHasText, c.fieldDone ? 1 : 0);
    EXPECT_EQ(format.pendingSeparator,
              c.fieldDone ? static_cast<const char *>(format.separator) : lineStart_);
  }
}

TEST_F(FieldWriters, AValueTooLongForOneWriteIsRefusedWhole) {
  // Two parts of 40,000 bytes: their sum does not fit 16 bits, and one
  // writeOutput call could not confirm it with its 16-bit count.
  const std::string half(40000, 'x');
  ReportBuilder report;
  host::MemoryObject &object = bareReport(report).object();
  object.field(RPX_KIND_OTHER, textOnly("a"));
  object.field(RPX_KIND_OTHER, {.part1 = half.c_str(), .text = half.c_str()});
  RecordingJobServices host(report);
  TestFormat format(report.report());
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.processRecord(0, 0), StatusShortWrite);
  EXPECT_EQ(host.writes(), (std::vector<std::string>{"", "a", ","}));
}

TEST_F(FieldWriters, SkippedFieldsAndMissingMembers) {
  using Fill = std::function<void(host::MemoryObject &)>;
  const auto plain = [](host::MemoryObject &object, const char *text) -> host::MemoryField & {
    return object.field(RPX_KIND_OTHER, textOnly(text));
  };
  const struct {
    const char *name;
    Fill fill;
    std::uint16_t status;
    const char *output;
    std::uint32_t asked;  // texts asked for: only of the fields written
  } cases[] = {
      {"skipped between two",
       [&](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").skip();
         plain(o, "c");
       },
       StatusOk, "a,c\r\n", 2},
      {"skipped at the start of the line",
       [&](host::MemoryObject &o) {
         plain(o, "a").skip(7);
         plain(o, "b");
       },
       StatusOk, "b\r\n", 1},
      {"only skipped fields: no line", [&](host::MemoryObject &o) { plain(o, "a").skip(); },
       StatusOk, "", 0},
      {"skipped without a format record",
       [&](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").skip().record().formatSpec = nullptr;
       },
       StatusNullPointer, "a", 1},
      {"without aux data",
       [&](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").record().auxData = nullptr;
       },
       StatusNullPointer, "a", 1},
      {"without value info",
       [&](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").record().valueInfo = nullptr;
       },
       StatusNullPointer, "a", 1},
      {"a null field entry",
       [&](host::MemoryObject &o) {
         plain(o, "a");
         o.nullField();
       },
       StatusNullPointer, "a", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ReportBuilder report;
    c.fill(bareReport(report).object());
    RecordingJobServices host(report);
    TestFormat format(report.report());
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    EXPECT_EQ(format.processRecord(0, 0), c.status);
    EXPECT_EQ(host.output(), c.output);
    EXPECT_EQ(host.callCount(Callback::GetReportText), c.asked);
  }
}

TEST_F(FieldWriters, MissingTextsAreEmptyValues) {
  const struct {
    const char *name;
    std::uint16_t kind;
    std::function<void(host::MemoryField &, RecordingJobServices &)> setUp;
    const char *output;
  } cases[] = {
      {"all five parts null", RPX_KIND_OTHER,
       [](host::MemoryField &f, RecordingJobServices &) { f.reportText({}); }, "a,\r\n"},
      {"no report text", RPX_KIND_OTHER,
       [](host::MemoryField &, RecordingJobServices &host) {
         host.answerNull(Callback::GetReportText, 2);
       },
       "a,\r\n"},
      {"no report text for a text kind", RPX_KIND_TEXT,
       [](host::MemoryField &, RecordingJobServices &host) {
         host.answerNull(Callback::GetReportText, 2);
       },
       "a,\"\"\r\n"},
      {"a text kind without its main part", RPX_KIND_MEMO,
       [](host::MemoryField &f, RecordingJobServices &) { f.reportText({.part1 = "p"}); },
       "a,\"\"\r\n"},
      {"no formatted number", 4,
       [](host::MemoryField &f, RecordingJobServices &) { f.nullFormattedText(); }, "a,\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ReportBuilder report;
    host::MemoryObject &object = bareReport(report).object();
    object.field(RPX_KIND_OTHER, textOnly("a"));
    host::MemoryField &field = object.field(c.kind, textOnly("value"));
    RecordingJobServices host(report);
    c.setUp(field, host);
    TestFormat format(report.report());
    ASSERT_EQ(runJob(format, host), StatusOk);
    EXPECT_EQ(host.output(), c.output);
  }
}

TEST_F(FieldWriters, NoStorageForTheJoinedTextAfterTheSeparator) {
  std::strcpy(lineStart_, ">");
  ReportBuilder report;
  host::MemoryObject &object = bareReport(report).object();
  object.field(3, textOnly("1,5"));
  object.field(RPX_KIND_OTHER, textOnly("b"));
  RecordingJobServices host(report);
  TestFormat format(report.report());
  format.setSameNumberFormats(1);
  ASSERT_EQ(format.startJob(host.services()), StatusOk);

  const std::uint32_t before = platform::heapLiveBlocks();
  platform::heapFailAt(1);
  EXPECT_EQ(format.processRecord(0, 0), StatusNoMemory);
  EXPECT_EQ(host.output(), ">");
  EXPECT_EQ(format.pendingSeparator, lineStart_);
  EXPECT_EQ(format.lineHasText, 0);
  EXPECT_EQ(platform::heapLiveBlocks(), before);

  // With storage the joined texts are released once written.
  host.clear();
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  EXPECT_EQ(host.output(), ">15,b\r\n");
  EXPECT_EQ(platform::heapLiveBlocks(), before);
}

TEST_F(FieldWriters, CellsAreFormattedByTheirOwnRecordAndKeepTheirCommas) {
  ReportBuilder report(GridMode);
  report.section(HeaderSection);
  host::MemorySection &detail = report.detail();
  report.section(FooterSection);
  host::MemoryField &number = detail.field(1, textOnly("report 1,0"));
  host::MemoryField &text = detail.field(RPX_KIND_TEXT, textOnly("report text"));
  host::MemoryField &date = detail.field(RPX_KIND_DATE, textOnly("report date"));
  host::MemoryCellRow &row = report.cellList(3).row();
  row.cell(number, textOnly("1,234"));
  row.cell(text, {.part1 = "p", .text = "t,u"});
  row.cell(date, {.part1 = "1", .part2 = "/", .text = "2", .part4 = "/", .part5 = "3"});
  row.cellRecord(0).reserved1 = 0x1111;
  row.cellRecord(0).reserved2 = 0x2222;
  RecordingJobServices host(report);
  TestFormat format(report.report());
  ASSERT_EQ(runJob(format, host), StatusOk);

  EXPECT_EQ(host.output(), "1,234,\"t,u\",1/2/3\r\n\r\n");
  EXPECT_EQ(host.callCount(Callback::GetReportText), 0u);
  EXPECT_EQ(host.callCount(Callback::GetFieldValue), 0u);
  const std::vector<host::HostCall> formats = host.callsOf(Callback::FormatValue);
  ASSERT_EQ(formats.size(), 3u);
  const host::MemoryField *fields[] = {&number, &text, &date};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(formats[i].field, fields[i]->item());
    EXPECT_EQ(formats[i].spec, fields[i]->item()->formatSpec);
    EXPECT_EQ(formats[i].value, report.cellListAt(0)->rows[0]->cells[i]->value);
    EXPECT_EQ(formats[i].reserved, 0);
  }
}

TEST_F(FieldWriters, CellCases) {
  using Fill = std::function<void(host::MemoryCellRow &, host::MemoryField & field,
                                  host::MemoryField & skipped, RecordingJobServices &)>;
  const struct {
    const char *name;
    Fill fill;
    std::uint16_t status;
    const char *output;
    std::uint16_t lineHasText;
  } cases[] = {
      {"a skipped cell writes not even a separator",
       [](host::MemoryCellRow &row, host::MemoryField &f, host::MemoryField &skipped,
          RecordingJobServices &) {
         row.cell(f, textOnly("a")).cell(skipped).cell(f, textOnly("c"));
       },
       StatusOk, "a,c\r\n\r\n", 1},
      {"empty cells only: no text on the line",
       [](host::MemoryCellRow &row, host::MemoryField &, host::MemoryField &,
          RecordingJobServices &) { row.emptyCell().emptyCell().emptyCell(); },
       StatusOk, ",,\r\n", 0},
      {"a cell without format record",
       [](host::MemoryCellRow &row, host::MemoryField &f, host::MemoryField &,
          RecordingJobServices &) {
         row.cell(f, textOnly("a"));
         f.record().formatSpec = nullptr;
       },
       StatusNullPointer, "", 0},
      {"formatting fails after the line has text",
       [](host::MemoryCellRow &row, host::MemoryField &f, host::MemoryField &,
          RecordingJobServices &host) {
         row.cell(f, textOnly("a"));
         host.failCall(Callback::FormatValue, 1, 9);
       },
       9, "", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ReportBuilder report(GridMode);
    report.section(HeaderSection);
    host::MemorySection &detail = report.detail();
    report.section(FooterSection);
    host::MemoryField &field = detail.field(RPX_KIND_OTHER);
    host::MemoryField &skipped = detail.field(RPX_KIND_OTHER, textOnly("skipped")).skip();
    host::MemoryCellRow &row = report.cellList(3).row();
    RecordingJobServices host(report);
    c.fill(row, field, skipped, host);
    TestFormat format(report.report());
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    EXPECT_EQ(format.processRecord(0, 0), c.status);
    EXPECT_EQ(host.output(), c.output);
    EXPECT_EQ(format.lineHasText, c.lineHasText);
  }
}

TEST(RemoveCommas, OnlyCommasGo) {
  const struct {
    const char *text;
    const char *expected;
  } cases[] = {{"1,234,567", "1234567"},
               {"3,5", "35"},
               {"1.234", "1.234"},
               {"1 234", "1 234"},
               {",,,", ""},
               {"", ""},
               {"-(1,0)", "-(10)"},
               {"\x82,\x82", "\x82\x82"}};
  for (const auto &c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.text);
    engine::removeCommas(buffer);
    EXPECT_STREQ(buffer, c.expected) << c.text;
  }
  engine::removeCommas(nullptr);
}

TEST(RemoveCommas, EightAtATimeKeepsWhatOneAtATimeKeeps) {
  // Every length up to three words, commas at each spacing and at the ends,
  // read from a block that ends where the text ends.
  for (std::size_t length = 0; length <= 24; ++length) {
    for (std::size_t spacing = 1; spacing <= 9; ++spacing) {
      for (const std::size_t offset : {std::size_t{0}, spacing / 2, spacing - 1}) {
        std::string text;
        for (std::size_t at = 0; at < length; ++at) {
          text += (at + offset) % spacing == 0 ? ',' : static_cast<char>('0' + at % 10);
        }
        const std::vector<char> source(text.begin(), text.end());
        std::string expected(length, '\0');
        expected.resize(engine::copyWithoutCommas(expected.data(), source.data(), length));
        std::string wide(length + 8, '\0');
        wide.resize(engine::copyWithoutCommasWide(wide.data(), source.data(), length));
        EXPECT_EQ(wide, expected) << "[" << text << "]";
      }
    }
  }
}

}  // namespace
}  // namespace sepfmt::testing
