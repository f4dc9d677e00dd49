// Values with standard quoting, the formula guard and LF line ends, on the
// field path and the cell path, piece by piece and with joined writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/code_page.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

struct ReaderCase {
  const char *name;
  std::uint16_t extensions;
  std::uint16_t kind;
  host::TextParts value;
  const char *written;                // the field as written
  const char *cellWritten = nullptr;  // as a grid cell, where it differs
  const char *separator = ",";
  const char *quote = "\"";
};

void PrintTo(const ReaderCase &c, std::ostream *os) {
  *os << c.name;
}

// One record of the value in a field, or in a one-cell grid, exported in
// either form; the output.
std::string exportValue(const ReaderCase &c, bool grid, Form form) {
  ReportBuilder report(grid ? GridMode : 0);
  report.section(HeaderSection);
  host::MemorySection &detail = report.detail();
  report.section(FooterSection);
  if (grid) {
    host::MemoryField &field = detail.field(c.kind, host::textOnly("unused"));
    report.cellList(1).row().cell(field, c.value);
  } else {
    detail.field(c.kind, c.value);
  }
  RecordingJobServices host(report);
  if (form == Form::Joined) host.record().capabilities = RPX_JOB_JOINED_WRITES;
  TestFormat format(report.report(), c.separator);
  format.setQuote(c.quote);
  format.setSameNumberFormats(1);
  format.setSameDateFormats(1);
  format.setExtensionBits(c.extensions);
  EXPECT_EQ(runJob(format, host), StatusOk);
  return host.output();
}

class ReaderForms : public EngineTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderForms, FieldsAndCellsInBothForms) {
  const ReaderCase &c = GetParam();
  const std::string lineEnd = (c.extensions & Lf) != 0 ? "\n" : "\r\n";
  const std::string cell = c.cellWritten != nullptr ? c.cellWritten : c.written;
  for (const Form form : {Form::Pieces, Form::Joined}) {
    SCOPED_TRACE(form == Form::Pieces ? "piece by piece" : "joined writes");
    EXPECT_EQ(exportValue(c, false, form), c.written + lineEnd);
    // A grid row ends its line; in the usual form the record's own line end
    // follows, under standard quoting every line is a row.
    const std::string recordEnd = (c.extensions & Standard) != 0 ? "" : lineEnd;
    EXPECT_EQ(exportValue(c, true, form), cell + lineEnd + recordEnd);
  }
}

using host::textOnly;

INSTANTIATE_TEST_SUITE_P(
    Values, ReaderForms,
    ::testing::Values(
        // Standard quoting: texts always enclosed, quote texts doubled.
        ReaderCase{"text_with_quotes", Standard, RPX_KIND_TEXT, textOnly("say \"hi\""),
                   "\"say \"\"hi\"\"\""},
        ReaderCase{"text_ending_in_a_quote", Standard, RPX_KIND_TEXT, textOnly("a\""), "\"a\"\"\""},
        ReaderCase{"text_of_quotes_only", Standard, RPX_KIND_MEMO, textOnly("\"\""),
                   "\"\"\"\"\"\""},
        ReaderCase{"empty_text", Standard, RPX_KIND_TEXT, textOnly(""), "\"\""},
        ReaderCase{"memo_with_line_breaks", Standard, RPX_KIND_MEMO, textOnly("a\r\nb\nc\rd"),
                   "\"a\r\nb\nc\rd\""},
        ReaderCase{"multi_byte_text", Standard, RPX_KIND_TEXT, textOnly("Z\xC3\xBCrich \xC2\xAB"),
                   "\"Z\xC3\xBCrich \xC2\xAB\""},
        // Other values keep their commas and are enclosed only when they must be.
        ReaderCase{"number_with_a_comma", Standard, 6, textOnly("1,234.50"), "\"1,234.50\""},
        ReaderCase{"decimal_comma_under_semicolons", Standard, 6, textOnly("1.234,50"), "1.234,50",
                   nullptr, ";"},
        ReaderCase{"number_in_parts",
                   Standard,
                   7,
                   {.part1 = "-", .text = "1,5", .part4 = " \xE2\x82\xAC"},
                   "\"-1,5 \xE2\x82\xAC\""},
        ReaderCase{"plain_number", Standard, 2, textOnly("-20"), "-20"},
        ReaderCase{"other_with_a_quote", Standard, RPX_KIND_OTHER, textOnly("5\""), "\"5\"\"\""},
        ReaderCase{"date_holding_the_separator", Standard, RPX_KIND_DATE, textOnly("1/2/3"),
                   "\"1/2/3\"", nullptr, "/"},
        ReaderCase{"kind_12_with_a_line_feed", Standard, 12, textOnly("a\nb"), "\"a\nb\""},
        ReaderCase{"kind_65535_with_a_cr", Standard, 65535, textOnly("a\r"), "\"a\r\""},
        // A separator of several characters: any of its bytes encloses.
        ReaderCase{"separator_of_several_characters", Standard, RPX_KIND_OTHER, textOnly("a | b"),
                   "\"a | b\"", nullptr, " | "},
        ReaderCase{"part_of_a_separator", Standard, RPX_KIND_OTHER, textOnly("a |b"), "\"a |b\"",
                   nullptr, " | "},
        ReaderCase{"one_byte_of_a_separator", Standard, 4, textOnly(";"), "\";\"", nullptr, ";;"},
        ReaderCase{"no_byte_of_a_separator", Standard, RPX_KIND_OTHER, textOnly("a-b"), "a-b",
                   nullptr, " | "},
        // The formula guard: texts, kind 8 and kinds from 12 up.
        ReaderCase{"text_formula", Guard, RPX_KIND_TEXT, textOnly("=1+2"), "\"'=1+2\""},
        ReaderCase{"text_plus", Guard, RPX_KIND_TEXT, textOnly("+1"), "\"'+1\""},
        ReaderCase{"text_minus", Guard, RPX_KIND_MEMO, textOnly("-1"), "\"'-1\""},
        ReaderCase{"text_at", Guard, RPX_KIND_TEXT, textOnly("@SUM(A1)"), "\"'@SUM(A1)\""},
        ReaderCase{"text_tab", Guard, RPX_KIND_TEXT, textOnly("\tx"), "\"'\tx\""},
        ReaderCase{"text_cr", Guard, RPX_KIND_TEXT, textOnly("\rx"), "\"'\rx\""},
        ReaderCase{"text_not_a_formula", Guard, RPX_KIND_TEXT, textOnly("a=b"), "\"a=b\""},
        ReaderCase{"kind_8", Guard, RPX_KIND_OTHER, textOnly("-5"), "\"'-5\""},
        ReaderCase{"kind_12", Guard, 12, textOnly("@x"), "\"'@x\""},
        ReaderCase{"kind_8_unguarded_stays_bare", Guard, RPX_KIND_OTHER, textOnly("a,\"b"),
                   "a,\"b"},
        ReaderCase{"numbers_never", Guard, 2, textOnly("-1,500"), "-1500", "-1,500"},
        ReaderCase{"dates_never", Guard, RPX_KIND_DATE, textOnly("-1"), "-1"},
        ReaderCase{"guard_and_standard", Standard | Guard, RPX_KIND_TEXT, textOnly("=A1&\"x\""),
                   "\"'=A1&\"\"x\"\"\""},
        ReaderCase{"guard_without_quote", Guard, RPX_KIND_OTHER, textOnly("=1"), "'=1", nullptr,
                   ",", ""},
        // The guard is part of the value: doubled when it is the quote.
        ReaderCase{"guard_as_the_quote", Standard | Guard, RPX_KIND_TEXT, textOnly("=1+2"),
                   "'''=1+2'", nullptr, ";", "'"},
        ReaderCase{"guard_as_the_quote_and_a_quote_inside", Standard | Guard, RPX_KIND_OTHER,
                   textOnly("-'x"), "'''-''x'", nullptr, ";", "'"},
        // LF line ends, alone and with the others.
        ReaderCase{"lf_alone", Lf, RPX_KIND_TEXT, textOnly("a\"b"), "\"a\"b\""},
        ReaderCase{"lf_with_standard", Lf | Standard, 2, textOnly("1,5"), "\"1,5\""},
        // The usual form keeps a decimal comma, enclosed where it is the separator.
        ReaderCase{"decimal_comma_under_commas", 0, 6, textOnly("12,5"), "\"12,5\"", "12,5"},
        ReaderCase{"decimal_comma_under_tabs", 0, 6, textOnly("(20,00)"), "(20,00)", nullptr, "\t"},
        ReaderCase{"thousands_commas_go", 0, 4, textOnly("1,234,567"), "1234567", "1,234,567"},
        // Bits this module does not know change nothing.
        ReaderCase{"unknown_bit", 0x100, 2, textOnly("1,500"), "1500", "1,500"}),
    [](const ::testing::TestParamInfo<ReaderCase> &info) { return std::string(info.param.name); });

using ReaderFormTest = EngineTest;

// A value the host answered without a text is a NULL: under standard
// quoting written bare, where an empty text is enclosed; in the usual form
// both are the empty text between quotes. A line that holds one empty value
// alone encloses it, so that the line is not read as no record.
struct NullCase {
  const char *name;
  std::uint16_t extensions;
  std::vector<std::uint16_t> kinds;
  std::vector<host::TextParts> values;  // {} is a null text
  const char *written;                  // the line without its end
  bool nullRecord = false;              // the first value a null FormattedText instead
};

void PrintTo(const NullCase &c, std::ostream *os) {
  *os << c.name;
}

const NullCase nullCases[] = {
    {"null_before_a_text", Standard, {RPX_KIND_TEXT, RPX_KIND_MEMO}, {{}, textOnly("a")}, ",\"a\""},
    {"null_after_a_text", Standard, {RPX_KIND_TEXT, RPX_KIND_MEMO}, {textOnly("a"), {}}, "\"a\","},
    {"empty_text_then_null", Standard, {RPX_KIND_TEXT, RPX_KIND_TEXT}, {textOnly(""), {}}, "\"\","},
    {"two_nulls", Standard, {RPX_KIND_TEXT, RPX_KIND_MEMO}, {{}, {}}, ","},
    {"null_alone", Standard, {RPX_KIND_TEXT}, {{}}, "\"\""},
    {"null_record_before_a_text",
     Standard,
     {RPX_KIND_MEMO, RPX_KIND_TEXT},
     {{}, textOnly("a")},
     ",\"a\"",
     true},
    {"empty_number_before_a_text",
     Standard,
     {4, RPX_KIND_TEXT},
     {textOnly(""), textOnly("a")},
     ",\"a\""},
    {"empty_number_alone", Standard, {4}, {textOnly("")}, "\"\""},
    {"null_with_the_guard",
     Standard | Guard,
     {RPX_KIND_TEXT, RPX_KIND_TEXT},
     {textOnly("x"), {}},
     "\"x\","},
    {"usual_form_null", 0, {RPX_KIND_TEXT, RPX_KIND_MEMO}, {{}, textOnly("a")}, "\"\",\"a\""},
    {"usual_form_null_record", 0, {RPX_KIND_TEXT}, {{}}, "\"\"", true},
    {"guard_alone_keeps_the_usual_null", Guard, {RPX_KIND_TEXT}, {{}}, "\"\""},
};

class NullTexts : public ReaderFormTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullTexts, AreBareUnderStandardQuotingOnly) {
  const NullCase &c = GetParam();
  for (const bool grid : {false, true}) {
    for (const Form form : {Form::Pieces, Form::Joined}) {
      SCOPED_TRACE(std::string(grid ? "grid cells, " : "fields, ") +
                   (form == Form::Pieces ? "piece by piece" : "joined writes"));
      ReportBuilder report(grid ? GridMode : 0);
      report.section(HeaderSection);
      host::MemorySection &detail = report.detail();
      report.section(FooterSection);
      host::MemoryCellRow *row =
          grid ? &report.cellList(static_cast<std::uint16_t>(c.kinds.size())).row() : nullptr;
      for (std::size_t i = 0; i < c.kinds.size(); ++i) {
        host::MemoryField &field = detail.field(c.kinds[i], c.values[i]);
        if (i == 0 && c.nullRecord) field.nullReportText().nullFormattedText();
        if (grid) row->cell(field);
      }
      RecordingJobServices host(report);
      if (form == Form::Joined) host.record().capabilities = RPX_JOB_JOINED_WRITES;
      TestFormat format(report.report());
      format.setSameNumberFormats(1);
      format.setExtensionBits(c.extensions);
      ASSERT_EQ(runJob(format, host), StatusOk);
      // Outside standard quoting a grid record ends its own line as well.
      const std::string end = grid && (c.extensions & Standard) == 0 ? "\r\n\r\n" : "\r\n";
      EXPECT_EQ(host.output(), c.written + end);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReaderFormTest, NullTexts, ::testing::ValuesIn(nullCases),
                         sepfmt::RowName());

// Under Shift-JIS, 0x81 0x40 is one character whose trail byte is '@', and
// 0x83 0x7C one whose trail byte is '|'.
const ReaderCase doubleByteCases[] = {
    {"trail_byte_like_the_quote", Standard, RPX_KIND_TEXT, textOnly("\x81\x40@"), "@\x81\x40@@@",
     nullptr, "|", "@"},
    {"trail_byte_like_the_separator", Standard, RPX_KIND_OTHER, textOnly("\x83\x7C"), "\x83\x7C",
     nullptr, "|", "@"},
};

class DoubleByteCharacters : public ReaderFormTest,
                             public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(DoubleByteCharacters, AreNeverSplit) {
  const ReaderCase &c = GetParam();
  const std::uint16_t saved = platform::currentCodePage();
  platform::setCodePage(platform::CodePageJapanese);
  EXPECT_EQ(exportValue(c, false, Form::Joined), std::string(c.written) + "\r\n");
  platform::setCodePage(saved);
}

INSTANTIATE_TEST_SUITE_P(ReaderFormTest, DoubleByteCharacters, ::testing::ValuesIn(doubleByteCases),
                         RowName());

TEST_F(ReaderFormTest, PieceByPieceADoubledQuoteSplitsTheText) {
  const ReaderCase c{"", Standard | Guard, RPX_KIND_TEXT, textOnly("=\"a\""), ""};
  ReportBuilder report;
  report.section(HeaderSection);
  report.detail().field(RPX_KIND_TEXT, c.value);
  report.section(FooterSection);
  RecordingJobServices pieces(report);
  TestFormat format(report.report());
  format.setExtensionBits(c.extensions);
  ASSERT_EQ(runJob(format, pieces), StatusOk);
  EXPECT_EQ(pieces.writes(),
            (std::vector<std::string>{"", "\"", "'", "=\"", "\"", "a\"", "\"", "", "\"", "\r\n"}));
}

// A grid report under standard quoting: the opening, group and closing texts
// are lines of their own, and no empty line is written; the usual form
// keeps its layout.
struct GridLayoutCase {
  const char *name;
  std::uint16_t extensions;
  const char *written;
  friend void PrintTo(const GridLayoutCase &c, std::ostream *os) { *os << c.name; }
};

const GridLayoutCase gridLayoutCases[] = {
    {"usual_form", 0, "\"Title\"\"G\"a,1\r\nb,2\r\n,\"End\"\r\n,\"Close\""},
    {"standard_form", Standard, "\"Title\"\r\n\"G\"\r\na,1\r\nb,2\r\n\"End\"\r\n\"Close\"\r\n"},
};

class GridLayouts : public ReaderFormTest, public ::testing::WithParamInterface<GridLayoutCase> {};

TEST_P(GridLayouts, EveryLineIsARecordUnderStandardQuoting) {
  const GridLayoutCase &c = GetParam();
  for (const Form form : {Form::Pieces, Form::Joined}) {
    ReportBuilder report(GridMode);
    report.groupCount(1);
    report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Title"));
    report.groupHeader(1).field(RPX_KIND_TEXT, textOnly("G"));
    host::MemorySection &detail = report.detail();
    const host::MemoryField &name = detail.field(RPX_KIND_OTHER);
    const host::MemoryField &number = detail.field(4);
    report.groupFooter(1).field(RPX_KIND_TEXT, textOnly("End"));
    report.section(FooterSection).field(RPX_KIND_TEXT, textOnly("Close"));
    host::MemoryCellList &grid = report.cellList(2);
    grid.row().cell(name, textOnly("a")).cell(number, textOnly("1"));
    grid.row().cell(name, textOnly("b")).cell(number, textOnly("2"));
    RecordingJobServices host(report);
    if (form == Form::Joined) host.record().capabilities = RPX_JOB_JOINED_WRITES;
    TestFormat format(report.report());
    format.setExtensionBits(c.extensions);
    ASSERT_EQ(runJob(format, host, {1}), StatusOk);
    EXPECT_EQ(host.output(), c.written) << (form == Form::Joined ? "joined" : "pieces");
  }
}

INSTANTIATE_TEST_SUITE_P(ReaderFormTest, GridLayouts, ::testing::ValuesIn(gridLayoutCases),
                         RowName());

// A field of quotes after a one-byte field, whose doubled form takes exactly
// the room left in the line buffer, or two bytes more: written in place only
// when it fits, the same bytes in both forms.
class QuotesAtTheBufferEnd : public ReaderFormTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(QuotesAtTheBufferEnd, FitInPlaceOnlyWhenTheyFit) {
  const std::string quotes(GetParam(), '"');
  std::string outputs[2];
  for (const Form form : {Form::Pieces, Form::Joined}) {
    ReportBuilder report;
    report.section(HeaderSection);
    host::MemoryObject &object = report.detail().object();
    report.section(FooterSection);
    object.field(RPX_KIND_OTHER, textOnly("a"));
    object.field(RPX_KIND_TEXT, textOnly(quotes.c_str()));
    RecordingJobServices host(report);
    if (form == Form::Joined) host.record().capabilities = RPX_JOB_JOINED_WRITES;
    TestFormat format(report.report());
    format.setExtensionBits(Standard);
    ASSERT_EQ(runJob(format, host), StatusOk);
    outputs[form == Form::Joined] = host.output();
  }
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_EQ(outputs[0], "a,\"" + std::string(2 * quotes.size(), '"') + "\"\r\n");
}

// "a", the separator and the two enclosing quotes leave room for 2046 doubled quotes.
INSTANTIATE_TEST_SUITE_P(ReaderFormTest, QuotesAtTheBufferEnd,
                         ::testing::Values(std::size_t{2046}, std::size_t{2047}));

// A text of many quotes, longer than a joined write's buffer, and a value
// whose parts are too long to be joined on the stack; the rows point at
// texts that live for the whole run.
struct LongValueCase {
  ReaderCase value;
  std::string expected;
  const char *name = value.name;
  friend void PrintTo(const LongValueCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<LongValueCase> longValueCases() {
  static const std::string text = [] {
    std::string many;
    for (int i = 0; i < 400; ++i) many += "0123456789\"abc";
    return many;
  }();
  static const std::string doubled = [] {
    std::string many;
    for (int i = 0; i < 400; ++i) many += "0123456789\"\"abc";
    return many;
  }();
  static const std::string part(200, 'p');
  return {
      {{"long_text", Standard, RPX_KIND_TEXT, textOnly(text.c_str()), ""}, "\"" + doubled + "\""},
      {{"long_parts",
        Standard,
        RPX_KIND_OTHER,
        {.part1 = part.c_str(), .text = ",", .part5 = "x"},
        ""},
       "\"" + part + ",x\""},
  };
}

class LongReaderValues : public ReaderFormTest,
                         public ::testing::WithParamInterface<LongValueCase> {};

TEST_P(LongReaderValues, ArePastTheBufferAndTheirPartsJoinedOnTheHeap) {
  const LongValueCase &c = GetParam();
  for (const Form form : {Form::Pieces, Form::Joined}) {
    EXPECT_EQ(exportValue(c.value, false, form), c.expected + "\r\n");
    EXPECT_EQ(exportValue(c.value, true, form), c.expected + "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(ReaderFormTest, LongReaderValues, ::testing::ValuesIn(longValueCases()),
                         RowName());

}  // namespace
}  // namespace sepfmt::testing
