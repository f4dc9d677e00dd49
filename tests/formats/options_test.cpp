// Options through the real plug-in: encoded blocks and decoded records to the
// byte, instances made from blocks, records and the dialogs, and the release
// of decoded records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "row_name.h"

namespace sepfmt::test {
namespace {

using OptionsTest = PluginTest;
using OptionStorageTest = FaultPluginTest;

// The record a CHR instance decodes to, read field by field.
struct DecodedRecord {
  // The size word as stored. `readRecord` doesn't mask it, so a packed flag left in it would show
  // up in the tests.
  std::uint16_t size;
  std::uint16_t sameNumberFormats;
  std::uint16_t sameDateFormats;
  std::uint8_t quoteChar;
  // A copy of the text, so it can still be compared after the record has been freed.
  std::string separator;
  // Where the record's own pointer leads. It is kept only to compare addresses, and it dangles
  // once the record is released.
  const char *separatorAddress;
};

// Copies the fixed members into a local struct, then fetches the separator pointer from byte 7,
// right behind three 16-bit words and the quote byte. That offset is not aligned for a pointer,
// hence `memcpy` instead of a cast and a read. The pointer must not be null, since a `std::string`
// is built from it; an empty separator has to arrive as a pointer to a NUL.
DecodedRecord readRecord(const void *record) {
  CharSepOptionRecord raw;
  std::memcpy(&raw, record, sizeof raw);
  const char *text = nullptr;
  std::memcpy(&text, static_cast<const char *>(record) + 7, sizeof text);
  return {raw.size, raw.sameNumberFormats, raw.sameDateFormats, raw.quoteChar, text, text};
}

TEST_F(OptionsTest, NewInstancesWithoutShownDialogsEncodeTheirDefaults) {
  // No presenter: each dialog answers -1, which counts as accepted unchanged.
  RpxInstance *chr = create(RPX_FORMAT_CHR);
  // The first two bytes are the size word 0x8009, low byte first: the packed flag 0x8000 plus 9
  // bytes. Those 9 are the size word, two flag words, the quote 0x22, the separator 0x2C and its
  // NUL.
  EXPECT_EQ(encode(chr), (Bytes{0x09, 0x80, 0, 0, 0, 0, 0x22, 0x2C, 0x00}));

  RpxInstance *csv = create(RPX_FORMAT_CSV);
  const void *first = nullptr;
  const void *second = nullptr;
  std::uint16_t size = 0;
  ASSERT_EQ(plugin().encodeFormatOptions(csv, &first, &size), StatusOk);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(bytesOf(first, size), (Bytes{6, 0, 0, 0, 0, 0}));
  // The second call must give the same address as the first. A character-separated instance
  // differs here: its encoded block is separate storage, which the storage tests below count.
  ASSERT_EQ(plugin().encodeFormatOptions(csv, &second, &size), StatusOk);
  EXPECT_EQ(first, second) << "the comma/tab block lives inside the instance";
}

// One row serves as both input and expected output: the block an instance is made from is also the
// block it has to encode.
struct BlockCase {
  const char *name;
  Bytes block;
  // GoogleTest finds this friend through argument-dependent lookup and prints the row's name in
  // failure messages instead of the raw contents of the struct.
  friend void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }
};

// The rows stay within what the plain form can carry, a quote of at most one byte and a separator
// of at most 16, so each block must come back unchanged. The longest row takes 7 + 16 + 1 = 24
// bytes.
std::vector<BlockCase> blockCases() {
  const std::string sixteen = "0123456789abcdef";
  return {
      {"comma_and_double_quote", charSepBlock(",", '"')},
      // An empty separator: 8 bytes, 0x8008.
      {"empty_separator", charSepBlock("", '"')},
      // An empty quote travels as 0.
      {"empty_quote", charSepBlock(";", 0, 1, 0)},
      // A flag value of 2 is kept, not normalised.
      {"flag_value_2_kept", charSepBlock("|:", '\'', 2, 2)},
      {"separator_of_16_characters", charSepBlock(sixteen, '~', 0, 1)},
  };
}

class BlocksAndRecords : public OptionsTest, public ::testing::WithParamInterface<BlockCase> {};

// Follows one set of options the whole way round: block to instance, instance to record, record to
// a second instance, and back to a block that must equal the first.
TEST_P(BlocksAndRecords, OfAnInstanceGiveEqualInstances) {
  const Bytes &block = GetParam().block;
  RpxInstance *fromBlock = create(RPX_FORMAT_CHR, block.data());
  EXPECT_EQ(encode(fromBlock), block);

  void *record = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(fromBlock, &record), StatusOk);
  const DecodedRecord decoded = readRecord(record);
  EXPECT_EQ(decoded.size, sizeof(CharSepOptionRecord));
  // A record's size word carries no packed flag, while an encoded character-separated block's
  // does, as in 0x8009 for the defaults.
  EXPECT_EQ(decoded.size & PackedFlag, 0u);
  // The flag words are put together low byte first. In the row with flag value 2, the bytes 2 and
  // 0 give 2, and the record must hold that same number, not 1.
  EXPECT_EQ(decoded.sameNumberFormats, block[2] | block[3] << 8);
  EXPECT_EQ(decoded.sameDateFormats, block[4] | block[5] << 8);
  EXPECT_EQ(decoded.quoteChar, block[6]);
  EXPECT_STREQ(decoded.separator.c_str(), reinterpret_cast<const char *>(block.data() + 7));

  RpxInstance *fromRecord = create(RPX_FORMAT_CHR, record);
  // The record is freed before the second instance encodes. The comparison after it therefore also
  // requires that instance to hold its own copy of the separator, not the record's pointer.
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, record), StatusOk);
  EXPECT_EQ(encode(fromRecord), block);
}

INSTANTIATE_TEST_SUITE_P(OptionsTest, BlocksAndRecords, ::testing::ValuesIn(blockCases()),
                         RowName());

// The caller owns each decoded record and frees it separately, so two records may share neither
// their own storage nor their separator text. Otherwise freeing the first would damage the second.
TEST_F(OptionsTest, DecodingHandsOutFreshRecordsOfTheirOwn) {
  RpxInstance *chr = create(RPX_FORMAT_CHR, charSepBlock("::", '"').data());
  void *first = nullptr;
  void *second = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &first), StatusOk);
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &second), StatusOk);
  // Both records are still held at this point. If the first had been freed before the second was
  // decoded, the heap could hand out the same address again and the comparison would mean nothing.
  EXPECT_NE(first, second);
  EXPECT_NE(readRecord(first).separatorAddress, readRecord(second).separatorAddress);
  const void *block = nullptr;
  std::uint16_t size = 0;
  ASSERT_EQ(plugin().encodeFormatOptions(chr, &block, &size), StatusOk);
  // The separator text starts at byte 7 of the encoded block. A record pointing there would lose
  // its text as soon as the instance encoded again and dropped that block.
  EXPECT_NE(readRecord(first).separatorAddress, static_cast<const char *>(block) + 7);
  plugin().freeFormatOptions(RPX_FORMAT_CHR, first);
  plugin().freeFormatOptions(RPX_FORMAT_CHR, second);

  RpxInstance *tsv = create(RPX_FORMAT_TSV, commaTabBlock(1, 2).data());
  void *commaTab[2] = {};
  // The loop variable is a reference to the array element, so the decoded pointer lands in
  // `commaTab` itself and can be compared and freed below.
  for (void *&record : commaTab) {
    ASSERT_EQ(plugin().decodeFormatOptions(tsv, &record), StatusOk);
    EXPECT_EQ(bytesOf(record, 6), (Bytes{6, 0, 1, 0, 2, 0}));
  }
  EXPECT_NE(commaTab[0], commaTab[1]);
  for (void *record : commaTab) plugin().freeFormatOptions(RPX_FORMAT_TSV, record);
}

// The size words 0 and 0xFFFF describe no real block, yet the two flags behind them must still be
// read. What comes out has the proper size 6, so the given size word is not passed on.
TEST_F(OptionsTest, CommaTabBlocksGiveOnlyTheirFlagsWhateverTheirSize) {
  for (std::uint32_t formatId : {RPX_FORMAT_CSV, RPX_FORMAT_TSV}) {
    for (std::uint16_t size : {std::uint16_t{6}, std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
      const Bytes block = commaTabBlock(2, 1, size);
      EXPECT_EQ(encode(create(formatId, block.data())), (Bytes{6, 0, 2, 0, 1, 0}))
          << "format " << formatId << " size " << size;
    }
  }
}

struct LongSeparatorCase {
  const char *name;
  Bytes options;
  std::string separator;
  friend void PrintTo(const LongSeparatorCase &c, std::ostream *os) { *os << c.name; }
};

// Both forms of the options are given 40 characters and must end up with the first 16. A record
// whose separator pointer is null must give an empty separator, which encodes to 8 bytes.
std::vector<LongSeparatorCase> longSeparatorCases() {
  // A record points at its separator: the text lives for the whole run.
  static const std::string longText(40, '=');
  const std::string cut(16, '=');
  return {
      {"block", charSepBlock(longText, '"'), cut},
      {"record", charSepRecord(longText.c_str(), '"'), cut},
      {"record_without_separator", charSepRecord(nullptr, '"'), ""},
  };
}

class LongSeparator : public OptionsTest,
                      public ::testing::WithParamInterface<LongSeparatorCase> {};

TEST_P(LongSeparator, IsCutToSixteenCharacters) {
  const LongSeparatorCase &c = GetParam();
  EXPECT_EQ(encode(create(RPX_FORMAT_CHR, c.options.data())), charSepBlock(c.separator, '"'));
}

INSTANTIATE_TEST_SUITE_P(OptionsTest, LongSeparator, ::testing::ValuesIn(longSeparatorCases()),
                         RowName());

// Every answer is OK with no entries, so what the presenter recorded is the dialogs' initial
// state: the template's layout and the new instance's defaults.
TEST_F(OptionsTest, TheDialogsShowTheInstanceAndTheTemplates) {
  ScriptedPresenter presenter(
      {{"CharSepOptions", {}, {}, RPX_IDOK}, {"FmtOptDlg", {}, {}, RPX_IDOK}});
  usePresenter(presenter);
  create(RPX_FORMAT_CHR);
  // This has to be an assertion that stops the test, because elements 0 and 1 are indexed below.
  ASSERT_EQ(presenter.shown().size(), 2u);

  const ShownDialog &separator = presenter.shown()[0];
  EXPECT_EQ(separator.caption, "Character-Separated Values");
  EXPECT_EQ(separator.fontName, "Helv");
  EXPECT_EQ(separator.fontSize, 8);
  EXPECT_EQ((std::vector<int>{separator.x, separator.y, separator.width, separator.height}),
            (std::vector<int>{22, 76, 170, 55}));
  EXPECT_EQ(separator.parentWindow, 0x4711u);
  ASSERT_EQ(separator.controls.size(), 6u);
  // Control 1000 holds the separator and 1001 the quote. Their limit of 16 matches the length to
  // which longer separators are cut.
  for (std::int16_t id : {std::int16_t{1000}, std::int16_t{1001}}) {
    EXPECT_EQ(separator.control(id).type, RPX_CONTROL_EDIT);
    EXPECT_EQ(separator.control(id).limit, 16);
  }
  EXPECT_EQ(separator.control(1000).text, ",");
  EXPECT_EQ(separator.control(1001).text, "\"");
  EXPECT_EQ(separator.control(RPX_IDOK).type, RPX_CONTROL_DEFAULT_PUSH_BUTTON);

  const ShownDialog &formats = presenter.shown()[1];
  EXPECT_EQ(formats.caption, "Number and Date Format Dialog");
  EXPECT_EQ((std::vector<int>{formats.x, formats.y, formats.width, formats.height}),
            (std::vector<int>{72, 75, 210, 55}));
  ASSERT_EQ(formats.controls.size(), 4u);
  EXPECT_EQ(formats.control(101).type, RPX_CONTROL_CHECK_BOX);
  EXPECT_EQ(formats.control(101).text, "Same &number formats as in report");
  // Boxes 101 and 102 stand for the number flag and the date flag. Both start unchecked because a
  // new instance has both flags at 0.
  EXPECT_EQ(formats.control(101).checked, 0);
  EXPECT_EQ(formats.control(102).checked, 0);
}

// The script gives one answer per dialog in the order they are shown: the dialog's name, the texts
// by control id, the check boxes by control id, and the closing result.
struct EntryCase {
  const char *name;
  std::uint32_t formatId;
  std::vector<DialogAnswer> script;
  Bytes encoded;
  friend void PrintTo(const EntryCase &c, std::ostream *os) { *os << c.name; }
};

// In the row for dialogs that could not be shown, the script still supplies the text "x" and a
// checked box. They must not reach the instance, although the result -1 lets the creation succeed.
// The last two rows check one box each, so swapped flags would be noticed: 102 sets the second
// flag, 101 the first.
std::vector<EntryCase> entryCases() {
  const std::string twenty(20, '#');
  return {
      // The whole quote travels in the tail.
      {"quote_of_two_characters",
       RPX_FORMAT_CHR,
       {{"CharSepOptions", {{1000, "; "}, {1001, "''"}}, {}, RPX_IDOK},
        {"FmtOptDlg", {}, {{101, 1}}, RPX_IDOK}},
       charSepExtendedBlock("; ", "''", 0, 1, 0)},
      // The fields keep 16 characters.
      {"fields_cut_to_16_characters",
       RPX_FORMAT_CHR,
       {{"CharSepOptions", {{1000, twenty}, {1001, ""}}, {}, RPX_IDOK},
        {"FmtOptDlg", {}, {{101, 1}, {102, 1}}, RPX_IDOK}},
       charSepBlock(std::string(16, '#'), 0, 1, 1)},
      // Neither dialog could be shown: the defaults stay.
      {"dialogs_not_shown",
       RPX_FORMAT_CHR,
       {{"CharSepOptions", {{1000, "x"}}, {}, -1}, {"FmtOptDlg", {}, {{101, 1}}, -1}},
       charSepBlock(",", '"')},
      {"csv_same_dates",
       RPX_FORMAT_CSV,
       {{"FmtOptDlg", {}, {{102, 1}}, RPX_IDOK}},
       commaTabBlock(0, 1)},
      {"tsv_same_numbers",
       RPX_FORMAT_TSV,
       {{"FmtOptDlg", {}, {{101, 1}}, RPX_IDOK}},
       commaTabBlock(1, 0)},
  };
}

class UserEntries : public OptionsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(UserEntries, ReachTheInstanceOnlyOnOk) {
  const EntryCase &c = GetParam();
  ScriptedPresenter presenter(c.script);
  usePresenter(presenter);
  EXPECT_EQ(encode(create(c.formatId)), c.encoded) << ::testing::PrintToString(c.encoded);
  EXPECT_EQ(presenter.unanswered(), 0u);
}

INSTANTIATE_TEST_SUITE_P(OptionsTest, UserEntries, ::testing::ValuesIn(entryCases()), RowName());

struct FormatIdCase {
  const char *name;
  std::uint32_t formatId;
  const char *pattern;
  std::vector<std::string> dialogs;
  friend void PrintTo(const FormatIdCase &c, std::ostream *os) { *os << c.name; }
};

// Ids 0 to 2 are the three known formats. Each id beyond them is expected to behave like 2, with
// the same pattern and the same two dialogs.
std::vector<FormatIdCase> formatIdCases() {
  return {
      {"csv", 0, "*.csv", {"FmtOptDlg"}},
      {"tsv", 1, "*.tsv", {"FmtOptDlg"}},
      {"chr", 2, "*.chr", {"CharSepOptions", "FmtOptDlg"}},
      {"id_3", 3, "*.chr", {"CharSepOptions", "FmtOptDlg"}},
      // The low 16 bits are 1.
      {"id_65537", 65537, "*.chr", {"CharSepOptions", "FmtOptDlg"}},
      {"largest_id", 0xFFFFFFFFu, "*.chr", {"CharSepOptions", "FmtOptDlg"}},
  };
}

class FormatIds : public OptionsTest, public ::testing::WithParamInterface<FormatIdCase> {};

// The id must be compared in full width. If 65537 were cut to 16 bits it would become 1 and give
// "*.tsv" with a single dialog.
TEST_P(FormatIds, OutsideTheCatalogueMakeCharacterSeparatedInstances) {
  const FormatIdCase &c = GetParam();
  std::vector<DialogAnswer> script;
  for (const std::string &name : c.dialogs) script.push_back({name, {}, {}, RPX_IDOK});
  ScriptedPresenter presenter(script);
  usePresenter(presenter);
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  ASSERT_EQ(tryCreate(c.formatId, nullptr, &instance, &fileTypes), StatusOk);
  ASSERT_NE(fileTypes, nullptr);
  ASSERT_EQ(fileTypes->count, 1);
  EXPECT_STREQ(fileTypes->items[0]->pattern, c.pattern);
  EXPECT_EQ(presenter.unanswered(), 0u);
  const Bytes encoded = encode(instance);
  ASSERT_GE(encoded.size(), 2u);
  // The high byte of the size word tells the forms apart: 0x80 is set in a character-separated
  // block such as 09 80, and clear in a comma/tab block, which starts 06 00. Only the
  // character-separated formats ask two dialogs, so the dialog count says which to expect.
  EXPECT_EQ((encoded[1] & 0x80) != 0, c.dialogs.size() == 2);
}

INSTANTIATE_TEST_SUITE_P(OptionsTest, FormatIds, ::testing::ValuesIn(formatIdCases()), RowName());

// Storage counts need the fault-injection plug-in.

struct CancelCase {
  const char *name;
  std::uint32_t formatId;
  std::vector<DialogAnswer> script;
  friend void PrintTo(const CancelCase &c, std::ostream *os) { *os << c.name; }
};

// Each script ends with the cancelled dialog. The last row cancels after the separator dialog was
// accepted, so what had been built up by then has to be given back as well.
std::vector<CancelCase> cancelCases() {
  return {
      {"csv_format_dialog", RPX_FORMAT_CSV, {{"FmtOptDlg", {}, {{101, 1}}, RPX_IDCANCEL}}},
      {"chr_separator_dialog",
       RPX_FORMAT_CHR,
       {{"CharSepOptions", {{1000, "|"}}, {}, RPX_IDCANCEL}}},
      {"chr_format_dialog",
       RPX_FORMAT_CHR,
       {{"CharSepOptions", {{1000, "|"}}, {}, RPX_IDOK}, {"FmtOptDlg", {}, {}, RPX_IDCANCEL}}},
  };
}

class CancelledDialogs : public OptionStorageTest,
                         public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledDialogs, LeaveNothingBehind) {
  const CancelCase &c = GetParam();
  const std::uint32_t before = plugin().liveBlocks();
  ScriptedPresenter presenter(c.script);
  usePresenter(presenter);
  // Both output arguments start with recognisable values, because they are treated differently on
  // cancel: the instance pointer must be set to null, while the file type list must be left as it
  // was. The address 0x1 is only compared, never dereferenced.
  auto *instance = reinterpret_cast<RpxInstance *>(0x1);
  const FileTypeList untouched{};
  const FileTypeList *fileTypes = &untouched;
  EXPECT_EQ(tryCreate(c.formatId, nullptr, &instance, &fileTypes), StatusCancelled);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(fileTypes, &untouched);
  EXPECT_EQ(presenter.unanswered(), 0u);
  EXPECT_EQ(plugin().liveBlocks(), before);
}

INSTANTIATE_TEST_SUITE_P(OptionStorageTest, CancelledDialogs, ::testing::ValuesIn(cancelCases()),
                         RowName());

// Two encodings in a row may add only one live block, so the second must release the first one's.
// A pointer from an earlier encoding is therefore invalid after the next. Ending the instance
// releases the last block along with it.
TEST_F(OptionStorageTest, EncodingKeepsOnlyTheLatestBlock) {
  const std::uint32_t before = plugin().liveBlocks();
  RpxInstance *chr = create(RPX_FORMAT_CHR, charSepBlock("ab", '"').data());
  const std::uint32_t withInstance = plugin().liveBlocks();
  encode(chr);
  encode(chr);
  EXPECT_EQ(plugin().liveBlocks(), withInstance + 1);
  plugin().termExportFormat(chr, 0);
  EXPECT_EQ(plugin().liveBlocks(), before);
}

TEST_F(OptionStorageTest, EncodingWithoutStorageFailsAndTheNextOneWorks) {
  RpxInstance *chr = create(RPX_FORMAT_CHR);
  // Leaves an encoded block behind, so that the failing call below has an earlier one to release.
  encode(chr);
  const std::uint32_t before = plugin().liveBlocks();
  const void *block = reinterpret_cast<const void *>(0x1);
  std::uint16_t size = 0;
  plugin().failHeapAt(1);
  EXPECT_EQ(plugin().encodeFormatOptions(chr, &block, &size), StatusNoMemory);
  // The size is filled in even though the call fails, so a caller has to go by the status and not
  // by a nonzero size.
  EXPECT_EQ(size, 9) << "the size is stored before the storage is asked for";
  EXPECT_EQ(block, reinterpret_cast<const void *>(0x1));
  EXPECT_EQ(plugin().liveBlocks(), before - 1) << "the earlier block is gone";
  // No reset stands before this call: it relies on the injected failure having been used up by the
  // request above.
  EXPECT_EQ(encode(chr), charSepBlock(",", '"'));

  // The comma/tab block needs no storage.
  RpxInstance *csv = create(RPX_FORMAT_CSV);
  // The instance is created before the failure is armed, so only the encoding runs under it.
  plugin().failHeapAt(1, true);
  EXPECT_EQ(encode(csv), commaTabBlock(0, 0));
}

struct DecodeFailureCase {
  const char *name;
  std::uint32_t formatId;
  // Counts heap requests from 1, starting when the failure is armed. Decoding a plain
  // character-separated instance asks first for the record and then for the separator copy; a
  // comma/tab record holds no pointer and needs one request.
  std::uint32_t failingRequest;
  friend void PrintTo(const DecodeFailureCase &c, std::ostream *os) { *os << c.name; }
};

const DecodeFailureCase decodeFailureCases[] = {
    {"chr_record", RPX_FORMAT_CHR, 1},
    {"chr_separator_copy", RPX_FORMAT_CHR, 2},
    {"csv_record", RPX_FORMAT_CSV, 1},
};

class DecodingWithoutStorage : public OptionStorageTest,
                               public ::testing::WithParamInterface<DecodeFailureCase> {};

TEST_P(DecodingWithoutStorage, FailsAndLeavesNothing) {
  const DecodeFailureCase &c = GetParam();
  RpxInstance *instance = create(c.formatId);
  // Counted after the instance exists and before the failure is armed, so any difference at the
  // end comes from decoding alone. When the second request fails, the record is already allocated
  // and must be released again.
  const std::uint32_t before = plugin().liveBlocks();
  void *record = reinterpret_cast<void *>(0x1);
  plugin().failHeapAt(c.failingRequest);
  EXPECT_EQ(plugin().decodeFormatOptions(instance, &record), StatusNoMemory);
  plugin().failHeapAt(0);
  EXPECT_EQ(record, reinterpret_cast<void *>(0x1));
  EXPECT_EQ(plugin().liveBlocks(), before);
}

INSTANTIATE_TEST_SUITE_P(OptionStorageTest, DecodingWithoutStorage,
                         ::testing::ValuesIn(decodeFailureCases), RowName());

// The default quote is one character, so the plain record is made and two blocks are enough. An
// extended record takes a third for its quote.
TEST_F(OptionStorageTest, DecodingHoldsTheRecordAndItsSeparatorCopy) {
  RpxInstance *chr = create(RPX_FORMAT_CHR);
  const std::uint32_t before = plugin().liveBlocks();
  void *record = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &record), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), before + 2) << "the record and its separator copy";
  plugin().freeFormatOptions(RPX_FORMAT_CHR, record);
}

TEST_F(OptionStorageTest, FreeingReleasesOnlyDecodedRecordsOfTheNamedFormat) {
  RpxInstance *chr = create(RPX_FORMAT_CHR);
  RpxInstance *csv = create(RPX_FORMAT_CSV);
  const std::uint32_t before = plugin().liveBlocks();
  void *chrRecord = nullptr;
  void *csvRecord = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &chrRecord), StatusOk);
  ASSERT_EQ(plugin().decodeFormatOptions(csv, &csvRecord), StatusOk);
  const void *block = nullptr;
  std::uint16_t size = 0;
  ASSERT_EQ(plugin().encodeFormatOptions(chr, &block, &size), StatusOk);
  // Taken after both records and the encoded block exist, so a wrong release by any of the calls
  // below would lower the count.
  const std::uint32_t decoded = plugin().liveBlocks();

  // None of these releases anything: a null record, an id outside the
  // catalogue, and a block the instance still owns.
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, nullptr), StatusOk);
  // Creating with id 3 gives a character-separated instance, but freeing with it must do nothing.
  // Likewise 65536 must not be cut to 16 bits, which would make it 0, the CSV id. These calls
  // still return `StatusOk`, so the status doesn't tell whether anything was released.
  EXPECT_EQ(plugin().freeFormatOptions(3, chrRecord), StatusOk);
  EXPECT_EQ(plugin().freeFormatOptions(65536, csvRecord), StatusOk);
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, const_cast<void *>(block)), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), decoded);

  // The same pointers are freed here under their own formats, which works only because the calls
  // above left both records intact.
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, chrRecord), StatusOk);
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CSV, csvRecord), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), before + 1) << "only the encoded block is left";
}

}  // namespace
}  // namespace sepfmt::test
