// Options blocks and records that carry extension bits and the whole quote:
// their bytes, what a module that reads only the plain forms finds in them,
// instances made from them, and size words that are not the block's form.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "plugin_fixture.h"
#include "row_name.h"

namespace sepfmt::test {
namespace {

constexpr std::uint16_t AllBits =
    RPX_OPTION_STANDARD_QUOTING | RPX_OPTION_FORMULA_GUARD | RPX_OPTION_LF_LINE_ENDS;
// Standard quoting refuses a quote of several characters; the other bits carry one.
constexpr std::uint16_t LongQuoteBits = RPX_OPTION_FORMULA_GUARD | RPX_OPTION_LF_LINE_ENDS;

std::uint16_t wordAt(const std::uint8_t *bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// What a module that knows only the plain block reads from a character-
// separated block: the size is not examined and the separator ends at its NUL.
struct PlainReading {
  std::uint16_t sameNumberFormats;
  std::uint16_t sameDateFormats;
  std::uint8_t quoteChar;
  std::string separator;
  bool operator==(const PlainReading &) const = default;
};

PlainReading readAsPlain(const Bytes &block) {
  return {wordAt(block.data(), 2), wordAt(block.data(), 4), block[6],
          reinterpret_cast<const char *>(block.data() + 7)};
}

// A record's members, read by their offsets; the extended ones only when
// its size says it has them.
struct RecordReading {
  std::uint16_t size;
  std::uint16_t sameNumberFormats;
  std::uint16_t sameDateFormats;
  std::uint8_t quoteChar;
  std::string separator;
  std::uint16_t extensions = 0;
  std::string quote;
};

RecordReading readExtendedRecord(const void *record) {
  const auto *bytes = static_cast<const std::uint8_t *>(record);
  RecordReading reading{wordAt(bytes, 0), wordAt(bytes, 2), wordAt(bytes, 4), bytes[6], {}, 0, {}};
  const char *separator = nullptr;
  std::memcpy(&separator, bytes + offsetof(CharSepOptionRecord, separator), sizeof separator);
  reading.separator = separator;
  if (reading.size == sizeof(CharSepExtendedOptionRecord)) {
    reading.extensions = wordAt(bytes, offsetof(CharSepExtendedOptionRecord, extensions));
    const char *quote = nullptr;
    std::memcpy(&quote, bytes + offsetof(CharSepExtendedOptionRecord, quote), sizeof quote);
    reading.quote = quote;
  }
  return reading;
}

using ExtendedOptionsTest = PluginTest;

TEST_F(ExtendedOptionsTest, TheExtendedFormsToTheByte) {
  // Standard quoting with the default texts: the plain 9 bytes, the bits,
  // the quote's length and the quote.
  const Bytes chr = {0x0D, 0x80, 0, 0, 0, 0, 0x22, 0x2C, 0x00, 0x01, 0x00, 0x01, 0x22};
  EXPECT_EQ(encode(create(RPX_FORMAT_CHR, chr.data())), chr);
  const Bytes csv = {0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00};
  EXPECT_EQ(encode(create(RPX_FORMAT_CSV, csv.data())), csv);

  void *record = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(create(RPX_FORMAT_CHR, chr.data()), &record), StatusOk);
  const RecordReading decoded = readExtendedRecord(record);
  EXPECT_EQ(decoded.size, sizeof(CharSepExtendedOptionRecord));
  EXPECT_EQ(decoded.quoteChar, '"');
  EXPECT_EQ(decoded.separator, ",");
  EXPECT_EQ(decoded.extensions, RPX_OPTION_STANDARD_QUOTING);
  EXPECT_EQ(decoded.quote, "\"");
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, record), StatusOk);
}

struct RoundTripCase {
  const char *name;
  std::uint32_t formatId;
  Bytes given;
  Bytes encoded;  // what the instance made from `given` encodes
};

void PrintTo(const RoundTripCase &c, std::ostream *os) {
  *os << c.name;
}

class ExtendedRoundTrip : public PluginTest, public testing::WithParamInterface<RoundTripCase> {};

// Block in, block out; record out, record in, the same block out again; and
// a module without extensions reads the plain settings from the block.
TEST_P(ExtendedRoundTrip, KeepsEverySettingThroughBlocksAndRecords) {
  const RoundTripCase &c = GetParam();
  RpxInstance *fromBlock = create(c.formatId, c.given.data());
  const Bytes encoded = encode(fromBlock);
  EXPECT_EQ(encoded, c.encoded);

  void *record = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(fromBlock, &record), StatusOk);
  if (c.formatId == RPX_FORMAT_CHR) {
    const PlainReading plain = readAsPlain(c.given);
    const RecordReading decoded = readExtendedRecord(record);
    EXPECT_EQ(decoded.size == sizeof(CharSepExtendedOptionRecord),
              encoded.size() > plain.separator.size() + RPX_CHARSEP_BLOCK_FIXED);
    EXPECT_EQ(decoded.quoteChar, plain.quoteChar);
    EXPECT_EQ(decoded.separator, plain.separator);
    EXPECT_EQ(decoded.sameNumberFormats, plain.sameNumberFormats);
    EXPECT_EQ(decoded.sameDateFormats, plain.sameDateFormats);
    EXPECT_EQ(readAsPlain(encoded), plain);
  } else {
    EXPECT_EQ(bytesOf(record, encoded.size()), encoded);
    EXPECT_EQ(Bytes(encoded.begin() + 2, encoded.begin() + 6),
              Bytes(c.given.begin() + 2, c.given.begin() + 6));
  }
  RpxInstance *fromRecord = create(c.formatId, record);
  EXPECT_EQ(plugin().freeFormatOptions(c.formatId, record), StatusOk);
  EXPECT_EQ(encode(fromRecord), c.encoded);
}

const std::string Sixteen = "0123456789abcdef";

INSTANTIATE_TEST_SUITE_P(
    Blocks, ExtendedRoundTrip,
    testing::Values(RoundTripCase{"chr_standard_quoting", RPX_FORMAT_CHR,
                                  charSepExtendedBlock(",", "\"", 1),
                                  charSepExtendedBlock(",", "\"", 1)},
                    RoundTripCase{"chr_two_character_quote_alone", RPX_FORMAT_CHR,
                                  charSepExtendedBlock("; ", "''", 0, 1, 0),
                                  charSepExtendedBlock("; ", "''", 0, 1, 0)},
                    RoundTripCase{"chr_longest_texts_every_bit", RPX_FORMAT_CHR,
                                  charSepExtendedBlock(Sixteen, Sixteen, LongQuoteBits, 2, 1),
                                  charSepExtendedBlock(Sixteen, Sixteen, LongQuoteBits, 2, 1)},
                    RoundTripCase{"chr_empty_quote_guarded", RPX_FORMAT_CHR,
                                  charSepExtendedBlock("|", "", RPX_OPTION_FORMULA_GUARD),
                                  charSepExtendedBlock("|", "", RPX_OPTION_FORMULA_GUARD)},
                    RoundTripCase{"chr_empty_separator_lf", RPX_FORMAT_CHR,
                                  charSepExtendedBlock("", "\"", RPX_OPTION_LF_LINE_ENDS),
                                  charSepExtendedBlock("", "\"", RPX_OPTION_LF_LINE_ENDS)},
                    // Bits this module does not know are dropped; with none left and one
                    // quote character the plain block comes out.
                    RoundTripCase{"chr_unknown_bits_dropped", RPX_FORMAT_CHR,
                                  charSepExtendedBlock(";", "'", 0xFFF8 | RPX_OPTION_FORMULA_GUARD),
                                  charSepExtendedBlock(";", "'", RPX_OPTION_FORMULA_GUARD)},
                    RoundTripCase{"chr_only_unknown_bits", RPX_FORMAT_CHR,
                                  charSepExtendedBlock(";", "'", 0x0100), charSepBlock(";", '\'')},
                    RoundTripCase{"csv_standard_quoting", RPX_FORMAT_CSV,
                                  commaTabExtendedBlock(1, 0, 1), commaTabExtendedBlock(1, 0, 1)},
                    RoundTripCase{"tsv_every_bit", RPX_FORMAT_TSV,
                                  commaTabExtendedBlock(0, 2, AllBits),
                                  commaTabExtendedBlock(0, 2, AllBits)},
                    RoundTripCase{"tsv_only_unknown_bits", RPX_FORMAT_TSV,
                                  commaTabExtendedBlock(1, 1, 0x10), commaTabBlock(1, 1)}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// A block whose last byte is the last readable byte of a page: a read past
// its end stops the test.
class BlockAtPageEnd {
 public:
  explicit BlockAtPageEnd(const Bytes &block)
      : pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void *pages =
        mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    pages_ = static_cast<std::uint8_t *>(pages);
    mprotect(pages_ + pageSize_, pageSize_, PROT_NONE);
    block_ = pages_ + pageSize_ - block.size();
    std::memcpy(block_, block.data(), block.size());
  }
  ~BlockAtPageEnd() {
    if (pages_ != nullptr) munmap(pages_, 2 * pageSize_);
  }
  BlockAtPageEnd(const BlockAtPageEnd &) = delete;
  BlockAtPageEnd &operator=(const BlockAtPageEnd &) = delete;

  const std::uint8_t *block() const { return block_; }

 private:
  std::size_t pageSize_;
  std::uint8_t *pages_ = nullptr;
  std::uint8_t *block_ = nullptr;
};

struct SizeWordCase {
  const char *name;
  std::uint32_t formatId;
  Bytes block;    // all the bytes there are
  Bytes encoded;  // what the instance made from it encodes
  friend void PrintTo(const SizeWordCase &c, std::ostream *os) { *os << c.name; }
};

// The blocks below, as a host composes them.
const Bytes WholeTail = charSepExtendedBlock(";", "<>", LongQuoteBits, 1, 0);
constexpr std::size_t PlainTailOffset = RPX_CHARSEP_BLOCK_FIXED + 1;  // past ";" and its NUL
const Bytes PlainChr = charSepBlock(";", '<', 1, 0);

// `block` with its size word set to `size` (the packed flag added for a
// character-separated block), cut or not.
Bytes withSizeWord(Bytes block, std::uint16_t size) {
  block[0] = static_cast<std::uint8_t>(size & 0xFF);
  block[1] = static_cast<std::uint8_t>(size >> 8);
  return block;
}

Bytes cutTo(const Bytes &block, std::size_t length, bool packed) {
  const Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length));
  return withSizeWord(cut, static_cast<std::uint16_t>(length | (packed ? PackedFlag : 0)));
}

Bytes withQuoteLength(std::uint8_t quoteLength) {
  Bytes block = WholeTail;
  block[PlainTailOffset + offsetof(CharSepOptionTail, quoteLength)] = quoteLength;
  return block;
}

std::vector<SizeWordCase> sizeWordCases() {
  const Bytes csvPlain = commaTabBlock(1, 0);
  const Bytes csvExtended = commaTabExtendedBlock(1, 0, RPX_OPTION_STANDARD_QUOTING);
  std::vector<SizeWordCase> cases = {
      // The comma/tab block: only a size word of exactly 8 carries the
      // bits; any other is the plain 6 bytes, read no further.
      {"comma_tab_size_0", RPX_FORMAT_CSV, commaTabBlock(1, 0, 0), csvPlain},
      {"comma_tab_size_6", RPX_FORMAT_CSV, csvPlain, csvPlain},
      {"comma_tab_size_7", RPX_FORMAT_CSV, commaTabBlock(1, 0, 7), csvPlain},
      {"comma_tab_size_9", RPX_FORMAT_TSV, commaTabBlock(1, 0, 9), csvPlain},
      {"comma_tab_size_ffff", RPX_FORMAT_CSV, commaTabBlock(1, 0, 0xFFFF), csvPlain},
      {"comma_tab_size_8_packed", RPX_FORMAT_CSV, commaTabBlock(1, 0, 0x8008), csvPlain},
      {"comma_tab_size_8", RPX_FORMAT_CSV, csvExtended, csvExtended},
      // The character-separated tail: read only when the size covers
      // exactly the bits, the quote length and that many bytes of quote.
      {"chr_whole_tail", RPX_FORMAT_CHR, WholeTail, WholeTail},
      {"chr_no_tail", RPX_FORMAT_CHR, cutTo(WholeTail, PlainTailOffset, true), PlainChr},
      {"chr_quote_length_3_of_2", RPX_FORMAT_CHR, withQuoteLength(3), PlainChr},
      {"chr_quote_length_1_of_2", RPX_FORMAT_CHR, withQuoteLength(1), PlainChr},
      {"chr_quote_length_17", RPX_FORMAT_CHR, withQuoteLength(17), PlainChr},
      {"chr_quote_length_255", RPX_FORMAT_CHR, withQuoteLength(255), PlainChr},
      // A quote of 17 bytes that the size covers: one more than an instance holds.
      {"chr_quote_of_17_bytes_covered", RPX_FORMAT_CHR,
       charSepExtendedBlock(";", "<" + std::string(16, 'x'), LongQuoteBits, 1, 0), PlainChr},
      {"chr_tail_with_two_bytes_more", RPX_FORMAT_CHR,
       [] {
         Bytes block = WholeTail;
         block.insert(block.end(), {0xAA, 0xBB});
         return withSizeWord(block, static_cast<std::uint16_t>(block.size() | PackedFlag));
       }(),
       PlainChr},
      // A size word far past the block: the separator ends at its NUL, and
      // no tail that long exists.
      {"chr_plain_size_7fff", RPX_FORMAT_CHR, withSizeWord(PlainChr, 0xFFFF), PlainChr},
  };
  for (std::size_t tail = 1; tail < WholeTail.size() - PlainTailOffset; ++tail)
    cases.push_back({"", RPX_FORMAT_CHR, cutTo(WholeTail, PlainTailOffset + tail, true), PlainChr});
  return cases;
}

std::string sizeWordCaseName(const testing::TestParamInfo<SizeWordCase> &info) {
  if (info.param.name[0] != '\0') return info.param.name;
  return "chr_tail_cut_to_" + std::to_string(info.param.block.size() - PlainTailOffset) + "_bytes";
}

class SizeWords : public PluginTest, public testing::WithParamInterface<SizeWordCase> {};

// Every block ends where its page ends: a byte read past it is a fault.
TEST_P(SizeWords, AreReadWithinTheBlockAndGiveItsForm) {
  const SizeWordCase &c = GetParam();
  const BlockAtPageEnd guarded(c.block);
  ASSERT_NE(guarded.block(), nullptr);
  EXPECT_EQ(encode(create(c.formatId, guarded.block())), c.encoded);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SizeWords, testing::ValuesIn(sizeWordCases()), sizeWordCaseName);

// Standard quoting takes only a dialect that readers can take back; the
// other bits take any.
struct DialectCase {
  const char *name;
  const char *separator;
  const char *quote;
  std::uint16_t extensions;
  std::uint16_t status;
  friend void PrintTo(const DialectCase &c, std::ostream *os) { *os << c.name; }
};

const DialectCase dialectCases[] = {
    {"one_byte_each", ";", "'", RPX_OPTION_STANDARD_QUOTING, StatusOk},
    {"a_separator_of_several_bytes", " | ", "\"", RPX_OPTION_STANDARD_QUOTING, StatusOk},
    {"a_quote_of_two_bytes", ";", "<>", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"the_quote_as_separator", "'", "'", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"the_quote_inside_the_separator", "a;b", "b", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"no_quote", ";", "", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"no_separator", "", "\"", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"a_line_feed_as_separator", "\n", "\"", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"a_carriage_return_as_quote", ";", "\r", RPX_OPTION_STANDARD_QUOTING, StatusNullPointer},
    {"a_long_quote_without_standard_quoting", ";", "<>", RPX_OPTION_FORMULA_GUARD, StatusOk},
};

class Dialects : public PluginTest, public testing::WithParamInterface<DialectCase> {};

TEST_P(Dialects, StandardQuotingRefusesWhatNoReaderTakesBack) {
  const DialectCase &c = GetParam();
  const Bytes block = charSepExtendedBlock(c.separator, c.quote, c.extensions);
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  EXPECT_EQ(tryCreate(RPX_FORMAT_CHR, block.data(), &instance, &fileTypes), c.status);
  EXPECT_EQ(instance == nullptr, c.status != StatusOk);
}

INSTANTIATE_TEST_SUITE_P(Blocks, Dialects, testing::ValuesIn(dialectCases), RowName());

// Storage counts need the fault-injection plug-in.
using ExtendedOptionStorageTest = FaultPluginTest;

TEST_F(ExtendedOptionStorageTest, TheExtendedRecordIsReleasedWholeAndMadeWholeOrNotAtAll) {
  RpxInstance *chr =
      create(RPX_FORMAT_CHR, charSepExtendedBlock("::", "<<", RPX_OPTION_FORMULA_GUARD).data());
  const std::uint32_t before = plugin().liveBlocks();
  for (std::uint32_t failing = 1; failing <= 3; ++failing) {
    void *record = reinterpret_cast<void *>(0x1);
    plugin().failHeapAt(failing);
    EXPECT_EQ(plugin().decodeFormatOptions(chr, &record), StatusNoMemory) << failing;
    EXPECT_EQ(record, reinterpret_cast<void *>(0x1));
    EXPECT_EQ(plugin().liveBlocks(), before) << "request " << failing << " failed";
  }
  plugin().failHeapAt(0);
  void *record = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &record), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), before + 3) << "the record, its separator and its quote";
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, record), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), before);
}

}  // namespace
}  // namespace sepfmt::test
