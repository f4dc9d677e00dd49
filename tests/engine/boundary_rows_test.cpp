// Rows at the writer's boundaries: short values, bare and enclosed, that
// end just before, at and just past the line buffer's room; enclosed values
// of every copy length; empty values that are not texts
// under standard quoting; values equal to a separator of several bytes, and
// values that almost hold it. Each row gives the exact bytes, in both forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_output.h"
#include "engine_fixture.h"
#include "platform/heap.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using BoundaryRows = EngineTest;
using engine::LineBufferSize;

std::string runBoth(ReportBuilder &report, const char *separator, std::uint16_t extensions,
                    std::vector<std::string> *joinedWrites = nullptr, std::size_t records = 1) {
  std::string outputs[2];
  for (const bool joined : {false, true}) {
    RecordingJobServices host(report);
    host.askFor(joined ? std::uint32_t{RPX_JOB_JOINED_WRITES} : 0u);
    TestFormat format(report.report(), separator);
    format.setExtensionBits(extensions);
    EXPECT_EQ(runJob(format, host, std::vector<std::uint16_t>(records, 0)), StatusOk);
    outputs[joined ? 1 : 0] = host.output();
    if (joined && joinedWrites != nullptr) *joinedWrites = host.writes();
  }
  EXPECT_EQ(outputs[1], outputs[0]) << "joined writes and pieces differ";
  return outputs[1];
}

// Values of 100 bytes after a first one of `lead` bytes: the value of field
// `count` ends `offset` bytes from the buffer's room. Bare ones are texts of
// kind 8; enclosed ones are numbers of 98 bytes that hold the separator, in
// the usual form and under standard quoting (written where they lie) and
// with the formula guard (written from a copy).
TEST_F(BoundaryRows, ValuesEndingAtTheRoom) {
  struct Form {
    const char *name;
    std::uint16_t kind;
    std::uint16_t extensions;
    bool enclosed;
  };
  const Form forms[] = {
      {"bare", RPX_KIND_OTHER, 0, false},
      {"enclosed", 3, 0, true},
      {"enclosed_standard", 3, Standard, true},
      {"enclosed_guarded", 3, Guard, true},
      {"enclosed_standard_guarded", 3, Standard | Guard, true},
  };
  for (const Form &form : forms) {
    for (const int offset : {-1, 0, 1}) {
      for (const std::size_t count : {std::size_t{40}, std::size_t{120}}) {
        SCOPED_TRACE(std::string(form.name) + ", room " + std::to_string(offset) + ", " +
                     std::to_string(count) + " fields");
        ReportBuilder report;
        host::MemorySection &detail = report.detail();
        report.section(HeaderSection);
        report.section(FooterSection);
        // 40 fields of 101 bytes (separator and value) end at 40 * 101 - 1.
        const std::size_t lead = LineBufferSize + static_cast<std::size_t>(offset) - 40 * 101 + 1;
        std::string expected(lead, 'a');
        detail.field(RPX_KIND_OTHER, textOnly(expected.c_str()));
        const std::string value =
            form.enclosed ? "1,5" + std::string(95, 'v') : std::string(100, 'v');
        const std::string written = form.enclosed ? "\"" + value + "\"" : value;
        for (std::size_t field = 1; field < count; ++field) {
          detail.field(form.kind, textOnly(value.c_str()));
          expected += "," + written;
        }
        expected += "\r\n";
        std::vector<std::string> writes;
        EXPECT_EQ(runBoth(report, ",", form.extensions, &writes), expected);
        for (const std::string &write : writes) EXPECT_LE(write.size(), LineBufferSize);
      }
    }
  }
}

// A value enclosed where it lies is moved up by the quote: every length
// around the copy's word sizes, in the usual form and under standard quoting.
TEST_F(BoundaryRows, EnclosedValuesOfEveryCopyLength) {
  for (const std::uint16_t extensions : {std::uint16_t{0}, Standard}) {
    for (const std::size_t length : {2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 64}) {
      SCOPED_TRACE(std::to_string(length) + " bytes" + (extensions != 0 ? ", standard" : ""));
      std::string value = "x,";
      for (std::size_t at = value.size(); at < length; ++at)
        value += static_cast<char>('a' + at % 26);
      value.resize(length);
      ReportBuilder report;
      host::MemorySection &detail = addRequiredSections(report);
      detail.field(3, textOnly(value.c_str()));
      detail.field(3, textOnly("2"));
      EXPECT_EQ(runBoth(report, ",", extensions), "h,\"" + value + "\",2,f\r\n");
    }
  }
}

// The same as grid cells, which keep their commas: under standard quoting
// a cell that holds the separator is enclosed where it lies, in the usual
// form it is written bare.
TEST_F(BoundaryRows, EnclosedCellsOfEveryCopyLength) {
  for (const std::uint16_t extensions : {std::uint16_t{0}, Standard}) {
    for (const std::size_t length : {2, 3, 4, 7, 8, 9, 15, 16, 17, 18, 31, 32, 33, 40, 64}) {
      SCOPED_TRACE(std::to_string(length) + " bytes" + (extensions != 0 ? ", standard" : ""));
      std::string value = "x,";
      for (std::size_t at = value.size(); at < length; ++at)
        value += static_cast<char>('a' + at % 26);
      value.resize(length);
      ReportBuilder report(GridMode);
      report.section(HeaderSection);
      host::MemorySection &detail = report.detail();
      report.section(FooterSection);
      host::MemoryField &field = detail.field(3);
      report.cellList(2).row().cell(field, textOnly(value.c_str())).cell(field, textOnly("2"));
      const std::string written = extensions != 0 ? "\"" + value + "\"" : value;
      const std::string recordEnd = extensions != 0 ? "" : "\r\n";
      EXPECT_EQ(runBoth(report, ",", extensions), written + ",2\r\n" + recordEnd);
    }
  }
}

// Grid rows of a first cell of every length up to one row's, a number that
// keeps its commas and two texts, over two fills of the line buffer:
// somewhere each cell starts at every offset from the room, the tests of
// whole words past a copy meet its end, and the second fill finds the
// first's bytes past its copies.
TEST_F(BoundaryRows, GridCellsAtEveryOffsetBeforeTheRoom) {
  const std::string longText = "abcdefghijklmnopqrst";
  for (const std::uint16_t extensions : {std::uint16_t{0}, Standard}) {
    const std::string number = extensions != 0 ? "\"12,345,678\"" : "12,345,678";
    const std::string row = "," + number + ",\"abc\",\"" + longText + "\"\r\n";
    for (std::size_t lead = 1; lead <= row.size() + 1; ++lead) {
      SCOPED_TRACE(std::string(extensions != 0 ? "standard" : "usual") + ", lead " +
                   std::to_string(lead));
      ReportBuilder report(GridMode);
      report.section(HeaderSection);
      host::MemorySection &detail = report.detail();
      report.section(FooterSection);
      host::MemoryField &other = detail.field(RPX_KIND_OTHER);
      host::MemoryField &numbers = detail.field(3);
      host::MemoryField &texts = detail.field(RPX_KIND_TEXT);
      const std::string first(lead, 'a');
      const std::size_t rows = 2 * LineBufferSize / (lead + row.size()) + 2;
      host::MemoryCellList &list = report.cellList(4);
      std::string expected;
      for (std::size_t at = 0; at < rows; ++at) {
        list.row()
            .cell(other, textOnly(first.c_str()))
            .cell(numbers, textOnly("12,345,678"))
            .cell(texts, textOnly("abc"))
            .cell(texts, textOnly(longText.c_str()));
        expected += first + row;
      }
      if (extensions == 0) expected += "\r\n";
      EXPECT_EQ(runBoth(report, ",", extensions), expected);
    }
  }
}

// Piece by piece, every grid cell that is not a text is joined into a block
// of the module heap of its own; joined writes take a lone value as it is.
TEST_F(BoundaryRows, GridCellsPieceByPieceAreJoinedOnTheHeap) {
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "joined" : "pieces");
    ReportBuilder report(GridMode);
    report.section(HeaderSection);
    host::MemorySection &detail = report.detail();
    report.section(FooterSection);
    host::MemoryField &other = detail.field(RPX_KIND_OTHER);
    host::MemoryField &text = detail.field(RPX_KIND_TEXT);
    report.cellList(4)
        .row()
        .cell(other, textOnly("a"))
        .cell(text, textOnly("t"))
        .cell(other, textOnly("b"))
        .cell(other, textOnly("c"));
    RecordingJobServices host(report);
    host.askFor(joined ? std::uint32_t{RPX_JOB_JOINED_WRITES} : 0u);
    TestFormat format(report.report());
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    platform::heapResetCounters();
    ASSERT_EQ(format.processRecord(0, 0), StatusOk);
    EXPECT_EQ(platform::heapRequestCount(), joined ? 0u : 3u);
    ASSERT_EQ(format.endJob(), StatusOk);
    EXPECT_EQ(host.output(), "a,\"t\",b,c\r\n\r\n");
  }
}

struct EmptyValueCase {
  const char *name;
  std::vector<const char *> values;  // kind 8; "" is an empty value
  const char *expected;
  friend void PrintTo(const EmptyValueCase &c, std::ostream *os) { *os << c.name; }
};

const EmptyValueCase emptyValueCases[] = {
    {"alone", {""}, "\"\"\r\n"},
    {"first", {"", "b"}, ",b\r\n"},
    {"in_the_middle", {"a", "", "b"}, "a,,b\r\n"},
    {"at_the_end", {"a", ""}, "a,\r\n"},
    {"two_alone", {"", ""}, ",\r\n"},
};

class EmptyValuesUnderStandardQuoting : public BoundaryRows,
                                        public ::testing::WithParamInterface<EmptyValueCase> {};

TEST_P(EmptyValuesUnderStandardQuoting, AreBareUnlessTheyAreAllTheLineHolds) {
  const EmptyValueCase &c = GetParam();
  ReportBuilder report;
  host::MemorySection &detail = report.detail();
  report.section(HeaderSection);
  report.section(FooterSection);
  for (const char *value : c.values) detail.field(RPX_KIND_OTHER, textOnly(value));
  EXPECT_EQ(runBoth(report, ",", Standard), c.expected);
}

INSTANTIATE_TEST_SUITE_P(BoundaryRows, EmptyValuesUnderStandardQuoting,
                         ::testing::ValuesIn(emptyValueCases), RowName());

struct LongSeparatorCase {
  const char *name;
  const char *separator;
  const char *value;  // a number of kind 3, then a text
  std::uint16_t extensions;
  const char *expected;
  friend void PrintTo(const LongSeparatorCase &c, std::ostream *os) { *os << c.name; }
};

// A number that holds the separator whole is enclosed in the usual form, and
// under standard quoting any byte of it encloses.
const LongSeparatorCase longSeparatorCases[] = {
    {"equal", "<|>", "<|>", 0, "\"<|>\"<|>\"t\"\r\n"},
    {"first_two_bytes", "<|>", "<|", 0, "<|<|>\"t\"\r\n"},
    {"last_two_bytes", "<|>", "|>", 0, "|><|>\"t\"\r\n"},
    {"split_by_a_byte", "<|>", "<|x>", 0, "<|x><|>\"t\"\r\n"},
    {"ending_with_it", "<|>", "1<|>", 0, "\"1<|>\"<|>\"t\"\r\n"},
    {"first_byte_then_it", "<|>", "<<|>", 0, "\"<<|>\"<|>\"t\"\r\n"},
    {"equal_standard", "<|>", "<|>", Standard, "\"<|>\"<|>\"t\"\r\n"},
    {"one_byte_standard", "<|>", "|", Standard, "\"|\"<|>\"t\"\r\n"},
    {"none_standard", "<|>", "1.5", Standard, "1.5<|>\"t\"\r\n"},
    // A separator of two bytes: its first byte alone, its last byte alone
    // or the two apart do not enclose; the two together do.
    {"two_bytes_equal", ";;", ";;", 0, "\";;\";;\"t\"\r\n"},
    {"two_bytes_first_alone", ";;", "1;", 0, "1;;;\"t\"\r\n"},
    {"two_bytes_last_alone", ";|", "|1", 0, "|1;|\"t\"\r\n"},
    {"two_bytes_apart", ";|", ";1|", 0, ";1|;|\"t\"\r\n"},
    {"two_bytes_inside", ";|", "1;|2", 0, "\"1;|2\";|\"t\"\r\n"},
};

class ValuesAgainstALongSeparator : public BoundaryRows,
                                    public ::testing::WithParamInterface<LongSeparatorCase> {};

TEST_P(ValuesAgainstALongSeparator, AreEnclosedExactlyWhenTheyHoldIt) {
  const LongSeparatorCase &c = GetParam();
  ReportBuilder report;
  host::MemorySection &detail = report.detail();
  report.section(HeaderSection);
  report.section(FooterSection);
  detail.field(3, textOnly(c.value));
  detail.field(RPX_KIND_TEXT, textOnly("t"));
  EXPECT_EQ(runBoth(report, c.separator, c.extensions), c.expected);
}

INSTANTIATE_TEST_SUITE_P(BoundaryRows, ValuesAgainstALongSeparator,
                         ::testing::ValuesIn(longSeparatorCases), RowName());

// Short values whose deciding byte (a comma that goes or stays, the
// separator, a quote, a CR) lies at a word edge of the tests that find it:
// bytes 0, 7, 8, 15 and 16, the last byte, and past 16 and 32 bytes.
struct WordEdgeCase {
  const char *name;
  const char *separator;
  std::uint16_t kind;
  const char *value;
  std::uint16_t extensions;
  const char *expected;  // the value as written, then the separator and "t"
  friend void PrintTo(const WordEdgeCase &c, std::ostream *os) { *os << c.name; }
};

const WordEdgeCase wordEdgeCases[] = {
    {"comma_at_byte_7_goes", ",", 3, "1234567,890", 0, "1234567890"},
    {"comma_at_byte_8_goes", ",", 3, "12345678,901", 0, "12345678901"},
    {"group_ending_at_byte_8", ",", 3, "1234,567", 0, "1234567"},
    {"group_ending_at_byte_16", ",", 3, "123456789012,345", 0, "123456789012345"},
    {"comma_at_byte_0_goes", ",", 3, ",123", 0, "123"},
    {"comma_at_the_last_of_16", ",", 3, "123456789012345,", 0, "\"123456789012345,\""},
    {"comma_at_the_last_of_17", ",", 3, "1234567890123456,", 0, "\"1234567890123456,\""},
    {"comma_at_the_last_byte", ",", 3, "12,", 0, "\"12,\""},
    {"five_digits_after_byte_7", ",", 3, "1234567,89012", 0, "\"1234567,89012\""},
    {"decimal_comma_at_byte_8", ",", 3, "12345678,9", 0, "\"12345678,9\""},
    {"groups_past_16_bytes", ",", 3, "1,234,567,890,123", 0, "1234567890123"},
    {"a_non_digit_after_the_group", ",", 3, "1,234:5", 0, "1234:5"},
    {"high_bytes_are_not_digits", ",", 3, "1,\xB0\xB1\xB2", 0, "\"1,\xB0\xB1\xB2\""},
    {"point_separator_kept_at_byte_8", ".", 3, "12345678.9", 0, "\"12345678.9\"."},
    {"point_separator_after_a_group", ".", 3, "1,234.56", 0, "\"1234.56\"."},
    {"point_separator_not_held", ".", 3, "1234567,890", 0, "1234567890."},
    {"other_separator_commas_go", ";", 3, "1,234,567", 0, "1234567;"},
    {"other_separator_comma_kept", ";", 3, "12,5", 0, "12,5;"},
    {"standard_comma_at_byte_8", ",", 3, "12345678,901", Standard, "\"12345678,901\""},
    {"a_kept_comma_in_a_long_number", ",", 3, "12,345678901234567890", 0,
     "\"12,345678901234567890\""},
    {"a_kept_comma_past_16_bytes", ",", 3, "1,234,567,890,123,45", 0, "\"1234567890123,45\""},
    {"a_comma_at_byte_16_goes", ",", 3, "1234567890123456,789", 0, "1234567890123456789"},
    {"a_comma_at_byte_15_judged_past_16", ",", 3, "123456789012345,678", 0, "123456789012345678"},
    {"a_comma_at_byte_32_goes", ",", 3, "12345678901234567890123456789012,345", 0,
     "12345678901234567890123456789012345"},
    {"standard_cr_at_byte_8", ",", RPX_KIND_OTHER, "abcdefgh\rij", Standard, "\"abcdefgh\rij\""},
    {"standard_lf_at_byte_15", ",", RPX_KIND_OTHER, "abcdefghijklmno\n", Standard,
     "\"abcdefghijklmno\n\""},
    {"standard_separator_past_16", ",", RPX_KIND_OTHER, "abcdefghijklmnop,", Standard,
     "\"abcdefghijklmnop,\""},
    {"standard_quote_at_byte_7", ",", RPX_KIND_OTHER, "abcdefg\"", Standard, "\"abcdefg\"\"\""},
    {"standard_bare_16", ",", RPX_KIND_OTHER, "abcdefghijklmnop", Standard, "abcdefghijklmnop"},
    {"standard_text_quote_at_byte_8", ",", RPX_KIND_TEXT, "abcdefgh\"ij", Standard,
     "\"abcdefgh\"\"ij\""},
    {"standard_text_quote_at_the_last_of_16", ",", RPX_KIND_TEXT, "abcdefghijklmno\"", Standard,
     "\"abcdefghijklmno\"\"\""},
    {"standard_text_quote_at_byte_16", ",", RPX_KIND_TEXT, "abcdefghijklmnop\"", Standard,
     "\"abcdefghijklmnop\"\"\""},
    {"standard_text_quote_at_the_last_of_32", ",", RPX_KIND_TEXT,
     "abcdefghijklmnopqrstuvwxyz01234\"", Standard, "\"abcdefghijklmnopqrstuvwxyz01234\"\"\""},
    {"standard_text_quote_at_byte_32", ",", RPX_KIND_TEXT, "abcdefghijklmnopqrstuvwxyz012345\"",
     Standard, "\"abcdefghijklmnopqrstuvwxyz012345\"\"\""},
};

class ValuesAtWordEdges : public BoundaryRows,
                          public ::testing::WithParamInterface<WordEdgeCase> {};

TEST_P(ValuesAtWordEdges, AreWrittenByTheirBytes) {
  const WordEdgeCase &c = GetParam();
  ReportBuilder report;
  host::MemorySection &detail = report.detail();
  report.section(HeaderSection);
  report.section(FooterSection);
  detail.field(c.kind, textOnly(c.value));
  detail.field(RPX_KIND_TEXT, textOnly("t"));
  std::string expected = c.expected;
  // The rows list the separator after the value where it is not a comma.
  if (std::string_view(c.separator) == ",") expected += ",";
  EXPECT_EQ(runBoth(report, c.separator, c.extensions), expected + "\"t\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(BoundaryRows, ValuesAtWordEdges, ::testing::ValuesIn(wordEdgeCases),
                         RowName());

// A line start text opens every line, of records and of grid rows, in both
// forms; the framing stays single bytes.
TEST_F(BoundaryRows, ALineStartTextOpensEveryLine) {
  std::strcpy(lineStart_, ">");
  for (const std::uint16_t extensions : {std::uint16_t{0}, Standard}) {
    SCOPED_TRACE(extensions != 0 ? "standard" : "usual");
    const std::string number = extensions != 0 ? "\"1,5\"" : "1,5";
    ReportBuilder records;
    host::MemorySection &detail = addRequiredSections(records);
    detail.field(RPX_KIND_OTHER, textOnly("a"));
    detail.field(RPX_KIND_TEXT, textOnly("t"));
    detail.field(4, textOnly("1,500"));
    // Standard quoting writes a number as the host gave it.
    const std::string field = extensions != 0 ? "\"1,500\"" : "1500";
    EXPECT_EQ(runBoth(records, ",", extensions), ">h,a,\"t\"," + field + ",f\r\n");

    ReportBuilder grid(GridMode);
    grid.section(HeaderSection);
    host::MemorySection &cells = grid.detail();
    grid.section(FooterSection);
    host::MemoryField &other = cells.field(RPX_KIND_OTHER);
    host::MemoryField &text = cells.field(RPX_KIND_TEXT);
    host::MemoryField &numbers = cells.field(4);
    host::MemoryCellList &list = grid.cellList(3);
    list.row().cell(other, textOnly("a")).cell(text, textOnly("t")).cell(numbers, textOnly("1,5"));
    list.row().cell(other, textOnly("b")).cell(text, textOnly("u")).cell(numbers, textOnly("2"));
    const std::string rows = ">a,\"t\"," + number + "\r\n>b,\"u\",2\r\n";
    EXPECT_EQ(runBoth(grid, ",", extensions).substr(0, rows.size()), rows);
  }
}

// Under a regional decimal comma a number keeps every comma, and is
// enclosed where the separator is the comma, at every length around the
// tests' words.
TEST_F(BoundaryRows, NumbersKeepTheirCommasUnderADecimalComma) {
  profile_.setIntl("sDecimal=,\n");
  for (const char *separator : {",", ";"}) {
    for (const char *value : {"12,5", "1,234", "1234567890123,45", "1234567890123456,7",
                              "12345678901234567890123456789012,345"}) {
      SCOPED_TRACE(std::string(value) + " under " + separator);
      ReportBuilder report;
      host::MemorySection &detail = report.detail();
      report.section(HeaderSection);
      report.section(FooterSection);
      detail.field(3, textOnly(value));
      detail.field(RPX_KIND_TEXT, textOnly("t"));
      const std::string written =
          std::string_view(separator) == "," ? "\"" + std::string(value) + "\"" : value;
      EXPECT_EQ(runBoth(report, separator, 0), written + separator + "\"t\"\r\n");
    }
  }
}

// A short number and a short text after a first value of every length up
// to one repetition: somewhere each of them starts at every offset from the
// line buffer's room, and the tests of whole words past a copy meet its
// end. Two records, so that the second finds the first's bytes past its
// copies.
TEST_F(BoundaryRows, ShortValuesAtEveryOffsetBeforeTheRoom) {
  struct Form {
    const char *name;
    std::uint16_t extensions;
    const char *number;  // as written
    std::size_t repetition;
  };
  const Form forms[] = {
      {"usual", 0, "12345678", 15},
      {"standard", Standard, "\"12,345,678\"", 19},
  };
  for (const Form &form : forms) {
    for (std::size_t lead = 1; lead <= form.repetition; ++lead) {
      SCOPED_TRACE(std::string(form.name) + ", lead " + std::to_string(lead));
      ReportBuilder report;
      const std::string first(lead, 'a');
      report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly(first.c_str()));
      const std::uint16_t repetitions = LineBufferSize / form.repetition + 2;
      host::MemoryObject &object = report.detail(repetitions).object();
      object.field(3, textOnly("12,345,678"));
      object.field(RPX_KIND_TEXT, textOnly("abc"));
      report.section(FooterSection);
      std::string line = first;
      for (std::uint16_t repetition = 0; repetition < repetitions; ++repetition) {
        line += std::string(",") + form.number + ",\"abc\"";
      }
      line += "\r\n";
      ASSERT_EQ(line.size() - 2, lead + repetitions * form.repetition);
      EXPECT_EQ(runBoth(report, ",", form.extensions, nullptr, 2), line + line);
    }
  }
}

// Piece by piece, an empty grid cell of the usual form is its separator
// alone, one writeOutput call; under standard quoting it is an empty value,
// written as a value (a call of no bytes), and each row is a line of its own.
TEST_F(BoundaryRows, AnEmptyGridCellsCallsPieceByPiece) {
  struct Form {
    std::uint16_t extensions;
    const char *output;
    std::vector<std::string> writes;
  };
  const Form forms[] = {
      {0, "a,,c\r\n\r\n", {"", "a", ",", ",", "c", "\r\n", "\r\n"}},
      {Standard, "a,,c\r\n", {"", "a", ",", "", ",", "c", "\r\n"}},
  };
  for (const Form &form : forms) {
    SCOPED_TRACE(form.extensions == 0 ? "usual form" : "standard quoting");
    ReportBuilder report(GridMode);
    report.section(HeaderSection);
    host::MemorySection &detail = report.detail();
    report.section(FooterSection);
    host::MemoryField &field = detail.field(RPX_KIND_OTHER);
    report.cellList(3).row().cell(field, textOnly("a")).emptyCell().cell(field, textOnly("c"));
    RecordingJobServices host(report);
    TestFormat format(report.report());
    format.setExtensionBits(form.extensions);
    ASSERT_EQ(runJob(format, host), StatusOk);
    EXPECT_EQ(host.output(), form.output);
    EXPECT_EQ(host.writes(), form.writes);
  }
}

}  // namespace
}  // namespace sepfmt::testing
