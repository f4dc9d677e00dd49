// Fields and cells as text: the source by value kind, the written form, the
// writeOutput calls piece by piece and the statuses of the writers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "locale/format_specs.h"
#include "platform/heap.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using FieldWriters = EngineTest;

// Header and footer without fields: the record's line is the detail's alone.
host::MemorySection &bareReport(ReportBuilder &report) {
  // The two empty sections are there because a job requires them; they add no text, so a test can
  // compare the whole output with the detail's fields. The detail reference stays in use after the
  // footer is added.
  report.section(HeaderSection);
  host::MemorySection &detail = report.detail();
  report.section(FooterSection);
  return detail;
}

// The calls other than the section announcements.
std::vector<host::HostCall> fieldCalls(const RecordingJobServices &host) {
  // With the announcements left out, the first entry is the first call made for a field, and the
  // tests can check the order by index.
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
  // With both settings on, the number and the date are taken from the report's text. The number
  // loses its thousands commas, 1,234,567.50 becoming 1234567.50, while the comma in the name
  // stays because the text is quoted.
  format.setSameNumberFormats(1);
  format.setSameDateFormats(1);
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.output(), "\"Smith, J.\",1234567.50,12/31/99\r\n");
}

// Where the text of a field comes from. Report means one getReportText call; Number and Date mean
// getFieldValue and then formatValue, and differ in the format specification handed over.
enum Path { Report, Number, Date };

// The written text gives away its source: square brackets and the letter r come from the report
// text, parentheses from the formatted value. A comma that is gone shows that the field was
// treated as a number.
struct ValueKindCase {
  const char *name;
  std::uint16_t kind;
  std::uint16_t sameNumbers;
  std::uint16_t sameDates;
  Path path;
  const char *written;
  std::int16_t decimalPlaces;  // number path only
  std::uint16_t roundingCode;
  friend void PrintTo(const ValueKindCase &c, std::ostream *os) { *os << c.name; }
};

// Kinds 0 to 7 follow the number setting, where 2 acts like 1, and lose their thousands comma on
// both paths. Kind 9 follows only the date setting and keeps its comma. Kinds 10 and 11 are quoted
// and written without the parts around the main text; 8 and those from 12 up are written as shown.
std::vector<ValueKindCase> valueKindCases() {
  return {
      {"whole_0_by_value", 0, 0, 0, Number, "(3456)", 0, 0},
      {"whole_1_by_value", 1, 0, 0, Number, "(3456)", 0, 0},
      {"whole_2_by_value", 2, 0, 0, Number, "(3456)", 0, 0},
      {"whole_3_by_value", 3, 0, 0, Number, "(3456)", 0, 0},
      {"whole_4_by_value", 4, 0, 0, Number, "(3456)", 0, 0},
      {"whole_5_by_value", 5, 0, 0, Number, "(3456)", 0, 0},
      {"decimal_by_value", 6, 0, 0, Number, "(3456)", 3, 3},
      {"currency_by_value", 7, 0, 0, Number, "(3456)", 4, 2},
      {"whole_0_same_numbers", 0, 1, 0, Report, "[r1234r]", 0, 0},
      {"whole_5_same_numbers", 5, 1, 0, Report, "[r1234r]", 0, 0},
      {"decimal_same_numbers", 6, 1, 0, Report, "[r1234r]", 0, 0},
      {"currency_any_same_numbers", 7, 2, 0, Report, "[r1234r]", 0, 0},
      {"other_as_shown", 8, 0, 0, Report, "[r1,234r]", 0, 0},
      {"date_by_value", 9, 0, 0, Date, "(3,456)", 0, 0},
      {"date_same_dates", 9, 0, 1, Report, "[r1,234r]", 0, 0},
      {"date_same_numbers_only", 9, 1, 0, Date, "(3,456)", 0, 0},
      {"text_quoted", 10, 0, 0, Report, "\"1,234\"", 0, 0},
      {"memo_quoted", 11, 0, 0, Report, "\"1,234\"", 0, 0},
      {"kind_12_as_shown", 12, 0, 0, Report, "[r1,234r]", 0, 0},
      {"kind_300_as_shown", 300, 0, 0, Report, "[r1,234r]", 0, 0},
      {"kind_65535_as_shown", 65535, 0, 0, Report, "[r1,234r]", 0, 0},
  };
}

class ValueKinds : public FieldWriters, public ::testing::WithParamInterface<ValueKindCase> {};

TEST_P(ValueKinds, OnTheReportAndTheValuePath) {
  // The two digit counts differ so that the rows can tell them apart: kind 6 must ask for 3
  // decimal places and kind 7 for 4, while the whole kinds ask for 0 in spite of the profile. They
  // are set before the job starts.
  profile_.setIntl("iCurrDigits=4\niDigits=3\n");
  const ValueKindCase &c = GetParam();
  ReportBuilder report;
  host::MemoryField &field = bareReport(report).field(
      c.kind, {.part1 = "[", .part2 = "r", .text = "1,234", .part4 = "r", .part5 = "]"});
  // Joined, the parts give (3,456). Three digits and then a parenthesis follow the comma, so it
  // separates thousands and a number is written as (3456).
  field.formattedText({.part1 = "(", .text = "3,456", .part5 = ")"});
  RecordingJobServices host(report);
  TestFormat format(report.report());
  format.setSameNumberFormats(c.sameNumbers);
  format.setSameDateFormats(c.sameDates);
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.output(), std::string(c.written) + "\r\n");
  // The setting is handed back as it was given, so a 2 is not reduced to 1.
  EXPECT_EQ(format.getSameNumberFormats(), c.sameNumbers);

  // The text is fetched before anything of the field is written.
  const std::vector<host::HostCall> calls = fieldCalls(host);
  // Even the shortest sequence, on the report path, has a fetch and more than one write. The first
  // write is the empty line start, so the checks below also prove that this waits for the text.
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
    // Compared by address: formatValue is given the very value that belongs to the field in the
    // report.
    EXPECT_EQ(calls[1].value, field.value());
    EXPECT_EQ(calls[1].reserved, 0);
    // The value path does not touch the report text, just as the report path above makes no
    // formatValue call.
    EXPECT_EQ(host.callCount(Callback::GetReportText), 0u);
    if (c.path == Number) {
      // Also an address, so it must be the job's own specification and not an equal copy.
      EXPECT_EQ(calls[1].spec, &locale::localeState.job.numberFormatSpec);
      EXPECT_EQ(calls[1].decimalPlaces, c.decimalPlaces);
      EXPECT_EQ(calls[1].roundingCode, c.roundingCode);
    } else {
      EXPECT_EQ(calls[1].spec, &locale::localeState.job.dateFormatSpec);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FieldWriters, ValueKinds, ::testing::ValuesIn(valueKindCases()),
                         RowName());

// Holds a quote, a separator and a line end, the bytes that a writer might alter or split at. It
// must arrive as a single unchanged write.
const char *const quotedText = "a\"b,c\r\nd";

struct PieceCase {
  const char *name;
  const char *quote;
  std::vector<std::string> writes;
  friend void PrintTo(const PieceCase &c, std::ostream *os) { *os << c.name; }
};

// The first empty write is the line start, which the fixture leaves empty. An empty quote text is
// still written, once before and once after the value, so the number of writes is seven in all
// three rows.
std::vector<PieceCase> pieceCases() {
  return {
      {"double_quote", "\"", {"", "1", ",", "\"", quotedText, "\"", "\r\n"}},
      {"two_character_quote", "<>", {"", "1", ",", "<>", quotedText, "<>", "\r\n"}},
      {"no_quote", "", {"", "1", ",", "", quotedText, "", "\r\n"}},
  };
}

class Pieces : public FieldWriters, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(Pieces, AreOneWriteEachAndTextsAreWrittenAsTheyAre) {
  const PieceCase &c = GetParam();
  ReportBuilder report;
  host::MemoryObject &object = bareReport(report).object();
  object.field(1, textOnly("1"));
  object.field(RPX_KIND_TEXT, textOnly(quotedText));
  RecordingJobServices host(report);
  TestFormat format(report.report());
  format.setQuote(c.quote);
  // Makes the number come from the report text, which is the one given here.
  format.setSameNumberFormats(1);
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.writes(), c.writes);
}

INSTANTIATE_TEST_SUITE_P(FieldWriters, Pieces, ::testing::ValuesIn(pieceCases()), RowName());

// Writes of the line: 1 "" (the line start), 2 quote, 3 "xyz", 4 quote, 5 CR LF.
struct WrittenCountCase {
  const char *name;
  // Counted from 1, as in the list above.
  std::uint32_t nth;
  int delta;             // used when status is 0
  std::uint16_t status;  // the host's answer
  std::uint16_t expected;
  const char *output;
  // Whether the field was complete when the write failed. Of these rows only the one that fails at
  // the line end has it true.
  bool fieldDone;
  friend void PrintTo(const WrittenCountCase &c, std::ostream *os) { *os << c.name; }
};

// With one byte short the host keeps "xy" of "xyz" and reports 2; with one more it keeps all three
// and reports 4, which is refused as well. When the host answers with its own status, nothing of
// that write is kept, so write 3 leaves only the opening quote.
std::vector<WrittenCountCase> writtenCountCases() {
  return {
      {"the_empty_line_start_reported_as_one_byte", 1, 1, 0, StatusShortWrite, "", false},
      {"one_byte_short", 3, -1, 0, StatusShortWrite, "\"xy", false},
      {"one_byte_more", 3, 1, 0, StatusShortWrite, "\"xyz", false},
      {"the_hosts_own_status", 3, 0, 9, 9, "\"", false},
      {"at_the_line_end", 5, 0, 9, 9, "\"xyz\"", true},
  };
}

class WrittenCounts : public FieldWriters,
                      public ::testing::WithParamInterface<WrittenCountCase> {};

TEST_P(WrittenCounts, ThatDifferAndHostStatuses) {
  const WrittenCountCase &c = GetParam();
  ReportBuilder report;
  bareReport(report).field(RPX_KIND_TEXT, textOnly("xyz"));
  RecordingJobServices host(report);
  // A status of 0 means that the write succeeds but reports a wrong count.
  if (c.status != 0) {
    host.failCall(Callback::WriteOutput, c.nth, c.status);
  } else {
    host.offsetWritten(c.nth, c.delta);
  }
  TestFormat format(report.report());
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.processRecord(0, 0), c.expected);
  EXPECT_EQ(host.output(), c.output);
  // The failing write has number nth, so an equal count means that it was the last.
  EXPECT_EQ(host.callCount(Callback::WriteOutput), c.nth) << "no write after the failure";
  // A field that failed part-way leaves the line state as it was.
  EXPECT_EQ(format.lineHoldsText(), c.fieldDone);
  // Until the field is complete the line start is still pending, so a repeated record would begin
  // its line anew; afterwards the separator is next.
  EXPECT_EQ(format.pendingSeparatorText(), c.fieldDone ? format.separatorText() : lineStart_);
}

INSTANTIATE_TEST_SUITE_P(FieldWriters, WrittenCounts, ::testing::ValuesIn(writtenCountCases()),
                         RowName());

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
  // 40,000 and 40,000 make 80,000, above the 65,535 that 16 bits hold; cut to 16 bits the sum
  // would look like 14,464. The separator has already gone out, but neither half of the value has.
  EXPECT_EQ(host.writes(), (std::vector<std::string>{"", "a", ","}));
}

// This kind is written as shown, without quotes, and takes one getReportText call, which keeps the
// outputs and counts of the rows below easy to read.
host::MemoryField &plain(host::MemoryObject &object, const char *text) {
  return object.field(RPX_KIND_OTHER, textOnly(text));
}

struct SkipCase {
  const char *name;
  std::function<void(host::MemoryObject &)> fill;
  std::uint16_t status;
  const char *output;
  // A skipped field or one with a missing member must not add to this count.
  std::uint32_t asked;  // texts asked for: only of the fields written
  friend void PrintTo(const SkipCase &c, std::ostream *os) { *os << c.name; }
};

// A skipped field leaves no separator behind: a, skipped b, c gives "a,c", and a skipped first
// field gives no leading comma. If all are skipped, even the line end is left out. In the rows
// with a missing member the output is "a" and not "a,", so the members are examined before the
// separator is written.
std::vector<SkipCase> skipCases() {
  return {
      {"skipped_between_two",
       [](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").skip();
         plain(o, "c");
       },
       StatusOk, "a,c\r\n", 2},
      {"skipped_at_the_start_of_the_line",
       [](host::MemoryObject &o) {
         plain(o, "a").skip(7);
         plain(o, "b");
       },
       StatusOk, "b\r\n", 1},
      {"only_skipped_fields_no_line", [](host::MemoryObject &o) { plain(o, "a").skip(); }, StatusOk,
       "", 0},
      {"skipped_without_a_format_record",
       [](host::MemoryObject &o) {
         plain(o, "a");
         // Being skipped does not excuse the field: its missing format record still ends the
         // record with StatusNullPointer.
         plain(o, "b").skip().record().formatSpec = nullptr;
       },
       StatusNullPointer, "a", 1},
      {"without_aux_data",
       [](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").record().auxData = nullptr;
       },
       StatusNullPointer, "a", 1},
      {"without_value_info",
       [](host::MemoryObject &o) {
         plain(o, "a");
         plain(o, "b").record().valueInfo = nullptr;
       },
       StatusNullPointer, "a", 1},
      {"a_null_field_entry",
       [](host::MemoryObject &o) {
         plain(o, "a");
         o.nullField();
       },
       StatusNullPointer, "a", 1},
  };
}

class SkippedFieldsAndMissingMembers : public FieldWriters,
                                       public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkippedFieldsAndMissingMembers, StopOrSkipAsTheRowSays) {
  const SkipCase &c = GetParam();
  ReportBuilder report;
  c.fill(bareReport(report).object());
  RecordingJobServices host(report);
  TestFormat format(report.report());
  // The reports with null members still start; the fault is reported by the record that reaches
  // the field.
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.processRecord(0, 0), c.status);
  EXPECT_EQ(host.output(), c.output);
  EXPECT_EQ(host.callCount(Callback::GetReportText), c.asked);
}

INSTANTIATE_TEST_SUITE_P(FieldWriters, SkippedFieldsAndMissingMembers,
                         ::testing::ValuesIn(skipCases()), RowName());

// The setup gets both the field and the host because a text can be missing in either: the field
// may have no parts, or the host may answer the request with null.
struct MissingTextCase {
  const char *name;
  std::uint16_t kind;
  std::function<void(host::MemoryField &, RecordingJobServices &)> setUp;
  const char *output;
  friend void PrintTo(const MissingTextCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<MissingTextCase> missingTextCases() {
  // An empty value still takes its place on the line, so the separator after "a" is written, and
  // text kinds keep their pair of quotes. The memo row has only a first part, "p", which does not
  // count, as text kinds use the main part alone.
  return {
      {"all_five_parts_null", RPX_KIND_OTHER,
       [](host::MemoryField &f, RecordingJobServices &) { f.reportText({}); }, "a,\r\n"},
      {"no_report_text", RPX_KIND_OTHER,
       [](host::MemoryField &, RecordingJobServices &host) {
         // Request 1 is for the field "a" that comes first; request 2 is for the field under test.
         host.answerNull(Callback::GetReportText, 2);
       },
       "a,\r\n"},
      {"no_report_text_for_a_text_kind", RPX_KIND_TEXT,
       [](host::MemoryField &, RecordingJobServices &host) {
         host.answerNull(Callback::GetReportText, 2);
       },
       "a,\"\"\r\n"},
      {"a_text_kind_without_its_main_part", RPX_KIND_MEMO,
       [](host::MemoryField &f, RecordingJobServices &) { f.reportText({.part1 = "p"}); },
       "a,\"\"\r\n"},
      {"no_formatted_number", 4,
       [](host::MemoryField &f, RecordingJobServices &) { f.nullFormattedText(); }, "a,\r\n"},
  };
}

class MissingTexts : public FieldWriters, public ::testing::WithParamInterface<MissingTextCase> {};

TEST_P(MissingTexts, AreEmptyValues) {
  const MissingTextCase &c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(FieldWriters, MissingTexts, ::testing::ValuesIn(missingTextCases()),
                         RowName());

TEST_F(FieldWriters, NoStorageForTheJoinedTextAfterTheSeparator) {
  // SetUp gave the engine this buffer, so writing into it changes the line start. A visible one
  // shows below whether it was written and whether it is still pending.
  std::strcpy(lineStart_, ">");
  ReportBuilder report;
  host::MemoryObject &object = bareReport(report).object();
  object.field(3, textOnly("1,500"));
  object.field(RPX_KIND_OTHER, textOnly("b"));
  RecordingJobServices host(report);
  TestFormat format(report.report());
  format.setSameNumberFormats(1);
  ASSERT_EQ(format.startJob(host.services()), StatusOk);

  const std::uint32_t before = platform::heapLiveBlocks();
  // Armed after startJob, so request 1 is the first that the record itself makes.
  platform::heapFailAt(1);
  EXPECT_EQ(format.processRecord(0, 0), StatusNoMemory);
  // The line start was already written when the storage for the number was refused. The line state
  // is nevertheless unchanged, so the next attempt writes ">" again.
  EXPECT_EQ(host.output(), ">");
  EXPECT_EQ(format.pendingSeparatorText(), lineStart_);
  EXPECT_FALSE(format.lineHoldsText());
  EXPECT_EQ(platform::heapLiveBlocks(), before);

  // With storage the joined texts are released once written.
  host.clear();
  // The same record is given again without a new start: a refused request does not end the job.
  // The number now loses its comma, 1,500 becoming 1500.
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  EXPECT_EQ(host.output(), ">1500,b\r\n");
  EXPECT_EQ(platform::heapLiveBlocks(), before);
}

TEST_F(FieldWriters, CellsAreFormattedByTheirOwnRecordAndKeepTheirCommas) {
  ReportBuilder report(GridMode);
  report.section(HeaderSection);
  host::MemorySection &detail = report.detail();
  report.section(FooterSection);
  // The report texts differ from all cell texts, so a cell written from the wrong source would
  // show in the output.
  host::MemoryField &number = detail.field(1, textOnly("report 1,0"));
  host::MemoryField &text = detail.field(RPX_KIND_TEXT, textOnly("report text"));
  host::MemoryField &date = detail.field(RPX_KIND_DATE, textOnly("report date"));
  host::MemoryCellRow &row = report.cellList(3).row();
  row.cell(number, textOnly("1,234"));
  // The first part must not appear, since a text kind writes its main part only. The date in the
  // next cell is joined from all five of its parts, giving 1/2/3.
  row.cell(text, {.part1 = "p", .text = "t,u"});
  row.cell(date, {.part1 = "1", .part2 = "/", .text = "2", .part4 = "/", .part5 = "3"});
  // Non-zero marks in the reserved members of the cell record; formatValue must still receive 0 as
  // its reserved argument, as the loop at the end checks.
  row.cellRecord(0).reserved1 = 0x1111;
  row.cellRecord(0).reserved2 = 0x2222;
  RecordingJobServices host(report);
  TestFormat format(report.report());
  ASSERT_EQ(runJob(format, host), StatusOk);

  // The number keeps its comma here, unlike a number field in a record. The second line end
  // follows because the line holds text.
  EXPECT_EQ(host.output(), "1,234,\"t,u\",1/2/3\r\n\r\n");
  EXPECT_EQ(host.callCount(Callback::GetReportText), 0u);
  EXPECT_EQ(host.callCount(Callback::GetFieldValue), 0u);
  const std::vector<host::HostCall> formats = host.callsOf(Callback::FormatValue);
  ASSERT_EQ(formats.size(), 3u);
  const host::MemoryField *fields[] = {&number, &text, &date};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(formats[i].field, fields[i]->item());
    // Each cell is formatted with the specification of its own field, not with the job's number or
    // date specification that the value path of a record uses.
    EXPECT_EQ(formats[i].spec, fields[i]->item()->formatSpec);
    EXPECT_EQ(formats[i].value, report.cellListAt(0)->rows[0]->cells[i]->value);
    EXPECT_EQ(formats[i].reserved, 0);
  }
}

// The fill function is given an empty row, a normal field and a skipped one to make cells from,
// and the host for the row in which a callback has to fail.
struct CellCase {
  const char *name;
  std::function<void(host::MemoryCellRow &, host::MemoryField &field, host::MemoryField &skipped,
                     RecordingJobServices &)>
      fill;
  std::uint16_t status;
  const char *output;
  std::uint16_t lineHasText;
  friend void PrintTo(const CellCase &c, std::ostream *os) { *os << c.name; }
};

// Three empty cells give two separators and one line end, and do not count as text, so the second
// line end of the first row is missing. The last two rows differ in when the line is marked as
// holding text: a missing format record stops the cell before that, a failing formatValue comes
// after it, though nothing has been written in either.
std::vector<CellCase> cellCases() {
  return {
      {"a_skipped_cell_writes_not_even_a_separator",
       [](host::MemoryCellRow &row, host::MemoryField &f, host::MemoryField &skipped,
          RecordingJobServices &) {
         row.cell(f, textOnly("a")).cell(skipped).cell(f, textOnly("c"));
       },
       StatusOk, "a,c\r\n\r\n", 1},
      {"empty_cells_only_no_text_on_the_line",
       [](host::MemoryCellRow &row, host::MemoryField &, host::MemoryField &,
          RecordingJobServices &) { row.emptyCell().emptyCell().emptyCell(); },
       StatusOk, ",,\r\n", 0},
      {"a_cell_without_format_record",
       [](host::MemoryCellRow &row, host::MemoryField &f, host::MemoryField &,
          RecordingJobServices &) {
         row.cell(f, textOnly("a"));
         f.record().formatSpec = nullptr;
       },
       StatusNullPointer, "", 0},
      {"formatting_fails_after_the_line_has_text",
       [](host::MemoryCellRow &row, host::MemoryField &f, host::MemoryField &,
          RecordingJobServices &host) {
         row.cell(f, textOnly("a"));
         host.failCall(Callback::FormatValue, 1, 9);
       },
       9, "", 1},
  };
}

class Cells : public FieldWriters, public ::testing::WithParamInterface<CellCase> {};

TEST_P(Cells, WriteAsTheRowSays) {
  const CellCase &c = GetParam();
  ReportBuilder report(GridMode);
  report.section(HeaderSection);
  host::MemorySection &detail = report.detail();
  report.section(FooterSection);
  host::MemoryField &field = detail.field(RPX_KIND_OTHER);
  host::MemoryField &skipped = detail.field(RPX_KIND_OTHER, textOnly("skipped")).skip();
  host::MemoryCellRow &row = report.cellList(3).row();
  RecordingJobServices host(report);
  // Runs before startJob, so a specification set to null here is already missing when the job
  // starts, yet only the record reports it.
  c.fill(row, field, skipped, host);
  TestFormat format(report.report());
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.processRecord(0, 0), c.status);
  EXPECT_EQ(host.output(), c.output);
  // For cells this can be true with an empty output, whereas a record's field that failed part-way
  // leaves it false.
  EXPECT_EQ(format.lineHoldsText(), c.lineHasText != 0);
}

INSTANTIATE_TEST_SUITE_P(FieldWriters, Cells, ::testing::ValuesIn(cellCases()), RowName());

}  // namespace
}  // namespace sepfmt::testing
