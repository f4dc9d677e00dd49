// The host interface's layout: byte formats pinned to the byte, every record
// keeping its members in the order of the 16-bit interface, and C and C++
// agreeing on every size.
#include <gtest/gtest.h>

#include <cstddef>

#include "row_name.h"
#include "sepfmt/rpx.h"

// Pins the host interface's record layouts and status codes, so that a changed header stops the
// build or fails a test. The static assertions check exact offsets, sizes and member order as C++
// sees them. At run time the first test asks sepfmt_c_layout, built as C and therefore declared
// with C linkage, for the same sizes and offsets by index and compares them one by one. The
// parameterised test then holds each listed status code to a literal number.
extern "C" size_t sepfmt_c_layout(int which);

namespace {

// Members in increasing offset order, so none moved ahead of another.
#define IN_ORDER(record, first, second)                             \
  static_assert(offsetof(record, first) < offsetof(record, second), \
                #record ": " #first " before " #second)

// Offsets 2 and 4 in a block of 6 leave two bytes for each of three slots, so widening a flag or
// adding padding breaks the build.
static_assert(sizeof(CommaTabOptionBlock) == 6);
static_assert(offsetof(CommaTabOptionBlock, sameNumberFormats) == 2);
static_assert(offsetof(CommaTabOptionBlock, sameDateFormats) == 4);
// The quote character takes a single byte at 6 and the separator text starts right behind it. The
// declared 8 bytes include one byte of that text, enough for the terminator alone; a separator of
// three characters makes the block 3 + 8 = 11 bytes.
static_assert(offsetof(CharSepOptionBlock, quoteChar) == 6);
static_assert(offsetof(CharSepOptionBlock, separator) == 7);
static_assert(sizeof(CharSepOptionBlock) == 8, "n + 8 bytes with an empty separator");
// A pointer at offset 7 is possible only while the record is packed; natural alignment would move
// it to 8. With 8-byte pointers the whole record is 7 + 8 = 15 bytes.
static_assert(offsetof(CharSepOptionRecord, separator) == 7);
static_assert(sizeof(CharSepOptionRecord) == 7 + sizeof(void *));
// The extensions start at 6, exactly where the plain block ends, and add two bytes.
static_assert(sizeof(CommaTabExtendedOptionBlock) == 8);
static_assert(offsetof(CommaTabExtendedOptionBlock, extensions) == 6);
static_assert(offsetof(CharSepOptionTail, quoteLength) == 2);
static_assert(offsetof(CharSepOptionTail, quote) == RPX_CHARSEP_TAIL_FIXED);
// The separator stays where the shorter record has it, and the extensions begin at that record's
// end. With 8-byte pointers the offsets are 7, 15 and 17 and the size is 25, with no padding
// anywhere.
static_assert(offsetof(CharSepExtendedOptionRecord, separator) == 7);
static_assert(offsetof(CharSepExtendedOptionRecord, extensions) == 7 + sizeof(void *));
static_assert(offsetof(CharSepExtendedOptionRecord, quote) == 9 + sizeof(void *));
static_assert(sizeof(CharSepExtendedOptionRecord) == 9 + 2 * sizeof(void *));

// Each line compares one pair, and the chained pairs together fix the order of a record's named
// members. Exact offsets would not do past a pointer, whose width depends on the platform. A
// member inserted between two others passes here, so a new one needs its own pair.
IN_ORDER(ReportDescription, size, mode);
IN_ORDER(ReportDescription, mode, sectionCount);
IN_ORDER(ReportDescription, sectionCount, groupCount);
IN_ORDER(ReportDescription, groupCount, sections);
IN_ORDER(SectionInfo, size, kind);
IN_ORDER(SectionInfo, kind, area);
IN_ORDER(SectionInfo, area, display);
IN_ORDER(SectionInfo, display, objectCount);
IN_ORDER(SectionInfo, objectCount, objects);
IN_ORDER(AreaInfo, size, number);
IN_ORDER(SectionDisplay, size, visible);
IN_ORDER(ReportObject, auxCount, auxItems);
IN_ORDER(ReportObject, auxItems, fieldCount);
IN_ORDER(ReportObject, fieldCount, fields);
IN_ORDER(FieldItem, auxData, skip);
IN_ORDER(FieldItem, skip, formatSpec);
IN_ORDER(FieldItem, formatSpec, valueInfo);
IN_ORDER(ValueInfo, size, kind);
IN_ORDER(FormattedText, part1, part2);
IN_ORDER(FormattedText, part2, text);
IN_ORDER(FormattedText, text, part4);
IN_ORDER(FormattedText, part4, part5);
IN_ORDER(CellList, rowCount, columnCount);
IN_ORDER(CellList, columnCount, rows);
IN_ORDER(CellRow, size, cells);
IN_ORDER(CellItem, reserved1, reserved2);
IN_ORDER(CellItem, reserved2, field);
IN_ORDER(CellItem, field, value);
// Exchanging two callbacks would leave the record's size as it is, and C and C++ would still agree
// on it; these pairs are what notices the exchange.
IN_ORDER(JobServices, hostContext, beginSection);
IN_ORDER(JobServices, beginSection, endSection);
IN_ORDER(JobServices, endSection, getReportText);
IN_ORDER(JobServices, getReportText, getFieldValue);
IN_ORDER(JobServices, getFieldValue, formatValue);
IN_ORDER(JobServices, formatValue, getCellList);
IN_ORDER(JobServices, getCellList, writeOutput);
IN_ORDER(JobServices, writeOutput, capabilities);
IN_ORDER(FormatCatalogue, count, entries);
IN_ORDER(FormatEntry, displayName, formatId);
IN_ORDER(FormatEntry, formatId, reserved);
IN_ORDER(FileTypeList, count, items);
IN_ORDER(FileTypeInfo, reserved, title);
IN_ORDER(FileTypeInfo, title, typeName);
IN_ORDER(FileTypeInfo, typeName, pattern);
IN_ORDER(FileTypeInfo, pattern, extension);
IN_ORDER(NumberFormatSpec, negativeFormat, reserved1);
IN_ORDER(NumberFormatSpec, reserved1, leadingZero);
IN_ORDER(NumberFormatSpec, leadingZero, decimalPlaces);
IN_ORDER(NumberFormatSpec, decimalPlaces, roundingCode);
IN_ORDER(NumberFormatSpec, roundingCode, symbolSpacing);
IN_ORDER(NumberFormatSpec, symbolSpacing, symbolFirst);
IN_ORDER(NumberFormatSpec, symbolFirst, signInsideSymbol);
IN_ORDER(NumberFormatSpec, signInsideSymbol, thousandsChar);
IN_ORDER(NumberFormatSpec, thousandsChar, decimalChar);
IN_ORDER(NumberFormatSpec, decimalChar, currencySymbol);
IN_ORDER(DateFormatSpec, dateOrder, dayLeadingZero);
IN_ORDER(DateFormatSpec, dayLeadingZero, monthLeadingZero);
IN_ORDER(DateFormatSpec, monthLeadingZero, fourDigitYear);
IN_ORDER(DateFormatSpec, fourDigitYear, firstSeparator);
IN_ORDER(DateFormatSpec, firstSeparator, secondSeparator);

// formatValue tells the plug-in's two format records apart by their size.
static_assert(sizeof(NumberFormatSpec) != sizeof(DateFormatSpec));

// Offsets that the 16-bit layout fixes before the first pointer stay put.
static_assert(offsetof(ReportDescription, mode) == 18);
// The two counts lie two bytes apart, so neither can grow to 32 bits, which the order checks alone
// would accept.
static_assert(offsetof(ReportDescription, sectionCount) == 44);
static_assert(offsetof(ReportDescription, groupCount) == 46);
static_assert(offsetof(SectionInfo, kind) == 6);
static_assert(offsetof(AreaInfo, number) == 6);
static_assert(offsetof(SectionDisplay, visible) == 6);
static_assert(offsetof(ReportObject, auxCount) == 10);
// The distance is written in terms of a pointer's width, so it holds for 32-bit and 64-bit builds
// alike. The strict comparison demands at least one more byte between the two members.
static_assert(offsetof(FieldItem, skip) > offsetof(FieldItem, auxData) + sizeof(void *));
static_assert(offsetof(CellList, rowCount) == 6);
static_assert(offsetof(CellList, columnCount) == 8);
static_assert(offsetof(CellItem, reserved1) == 6);
static_assert(offsetof(CellItem, reserved2) == 8);
static_assert(offsetof(NumberFormatSpec, negativeFormat) == 10);
// The two characters are neighbouring single bytes. They end at offset 32, a multiple of 8, so a
// pointer can follow them without padding.
static_assert(offsetof(NumberFormatSpec, thousandsChar) == 30);
static_assert(offsetof(NumberFormatSpec, decimalChar) == 31);
static_assert(offsetof(DateFormatSpec, dateOrder) == 8);

// The capabilities come after every member an older host fills in, so its
// record, of the older size, ends right before them.
static_assert(offsetof(JobServices, capabilities) ==
              offsetof(JobServices, writeOutput) + sizeof(RpxWriteOutput));
// Host and plug-in must agree on the mask's width as well as on its bits: four bytes, with joined
// writes in the lowest bit.
static_assert(sizeof(JobServices::capabilities) == 4);
static_assert(RPX_JOB_JOINED_WRITES == 1u);

// The position in this array is the index that the C switch answers to, so a new item goes to the
// same place in both. An index unknown to the switch yields 0, which no size or offset listed here
// can equal.
TEST(HeaderLayout, CAndCppAgreeOnEverySize) {
  const size_t cppLayout[] = {sizeof(ReportDescription),
                              sizeof(SectionInfo),
                              sizeof(FieldItem),
                              sizeof(FormattedText),
                              sizeof(JobServices),
                              sizeof(NumberFormatSpec),
                              sizeof(DateFormatSpec),
                              sizeof(CellItem),
                              sizeof(CharSepOptionRecord),
                              sizeof(RpxDialogView),
                              offsetof(JobServices, writeOutput),
                              offsetof(FormattedText, part5),
                              offsetof(JobServices, capabilities),
                              sizeof(CharSepExtendedOptionRecord)};
  for (int which = 0; which < static_cast<int>(std::size(cppLayout)); ++which) {
    EXPECT_EQ(sepfmt_c_layout(which), cppLayout[which]) << "layout item " << which;
  }
}

struct StatusCase {
  const char *name;
  int code;
  int expected;
  friend void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }
};

// The expected codes are literals on purpose of the check: renumbering an enumerator would change
// C and C++ together and show up only against fixed numbers. The values are not consecutive; 1 and
// 4 have no row.
const StatusCase statusCases[] = {
    {"ok", StatusOk, 0},
    {"no_memory", StatusNoMemory, 2},
    {"short_write", StatusShortWrite, 3},
    {"null_pointer", StatusNullPointer, 5},
    {"cancelled", StatusCancelled, 6},
    {"text_missing", StatusTextMissing, 7},
};

class StatusCodes : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusCodes, KeepTheirValues) {
  EXPECT_EQ(GetParam().code, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(HeaderLayout, StatusCodes, ::testing::ValuesIn(statusCases),
                         sepfmt::RowName());

}  // namespace
