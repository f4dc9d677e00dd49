// Options blocks and records that carry extension bits and the whole quote:
// their bytes, what a module that reads only the plain forms finds in them,
// instances made from them, and tails cut at every length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin_fixture.h"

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

RecordReading readRecord(const void *record) {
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
  const RecordReading decoded = readRecord(record);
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
    const RecordReading decoded = readRecord(record);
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
                    // A tail longer than its quote leaves room for later extensions.
                    RoundTripCase{"chr_tail_with_room_after_it", RPX_FORMAT_CHR,
                                  [] {
                                    Bytes block = charSepExtendedBlock(";", "'", 1);
                                    block.insert(block.end(), {0xAA, 0xBB});
                                    block[0] = static_cast<std::uint8_t>(block.size());
                                    return block;
                                  }(),
                                  charSepExtendedBlock(";", "'", 1)},
                    RoundTripCase{"csv_standard_quoting", RPX_FORMAT_CSV,
                                  commaTabExtendedBlock(1, 0, 1), commaTabExtendedBlock(1, 0, 1)},
                    RoundTripCase{"tsv_every_bit", RPX_FORMAT_TSV,
                                  commaTabExtendedBlock(0, 2, AllBits),
                                  commaTabExtendedBlock(0, 2, AllBits)},
                    RoundTripCase{"tsv_only_unknown_bits", RPX_FORMAT_TSV,
                                  commaTabExtendedBlock(1, 1, 0x10), commaTabBlock(1, 1)}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// A block cut after each length of its tail, in storage of exactly its size,
// so that a read past the size is caught by the sanitizer build.
TEST_F(ExtendedOptionsTest, EveryTailLengthIsRefusedOrReadWithinItsSize) {
  const Bytes whole = charSepExtendedBlock(";", "<>", LongQuoteBits, 1, 0);
  const std::size_t plainSize = RPX_CHARSEP_BLOCK_FIXED + 1;  // the separator ";"
  ASSERT_EQ(whole.size(), plainSize + RPX_CHARSEP_TAIL_FIXED + 2);
  for (std::size_t tail = 0; tail <= whole.size() - plainSize; ++tail) {
    SCOPED_TRACE("tail of " + std::to_string(tail) + " bytes");
    const std::size_t size = plainSize + tail;
    auto *block = new std::uint8_t[size];
    std::memcpy(block, whole.data(), size);
    block[0] = static_cast<std::uint8_t>(size);
    RpxInstance *instance = nullptr;
    const FileTypeList *fileTypes = nullptr;
    const std::uint16_t status = tryCreate(RPX_FORMAT_CHR, block, &instance, &fileTypes);
    delete[] block;
    if (tail == 0) {
      ASSERT_EQ(status, StatusOk);
      EXPECT_EQ(encode(instance), charSepBlock(";", '<', 1, 0)) << "the plain block alone";
    } else if (tail == whole.size() - plainSize) {
      ASSERT_EQ(status, StatusOk);
      EXPECT_EQ(encode(instance), whole);
    } else {
      EXPECT_EQ(status, StatusNullPointer) << "a tail the size begins but does not cover";
      EXPECT_EQ(instance, nullptr);
    }
  }

  // A quote length above 16, or one that runs past the size, is refused.
  for (const std::uint8_t quoteLength : {std::uint8_t{3}, std::uint8_t{17}, std::uint8_t{255}}) {
    Bytes block = whole;
    block[plainSize + 2] = quoteLength;
    RpxInstance *instance = nullptr;
    const FileTypeList *fileTypes = nullptr;
    EXPECT_EQ(tryCreate(RPX_FORMAT_CHR, block.data(), &instance, &fileTypes), StatusNullPointer)
        << "quote length " << int{quoteLength};
  }

  // The comma/tab block: 6 bytes plain, 8 with the bits, 7 begins them.
  const Bytes commaTab = commaTabExtendedBlock(1, 0, RPX_OPTION_STANDARD_QUOTING);
  for (std::size_t size = 6; size <= commaTab.size(); ++size) {
    SCOPED_TRACE("comma/tab size " + std::to_string(size));
    auto *block = new std::uint8_t[size];
    std::memcpy(block, commaTab.data(), size);
    block[0] = static_cast<std::uint8_t>(size);
    RpxInstance *instance = nullptr;
    const FileTypeList *fileTypes = nullptr;
    const std::uint16_t status = tryCreate(RPX_FORMAT_CSV, block, &instance, &fileTypes);
    delete[] block;
    if (size == 7) {
      EXPECT_EQ(status, StatusNullPointer);
    } else {
      ASSERT_EQ(status, StatusOk);
      EXPECT_EQ(encode(instance), size == 6 ? commaTabBlock(1, 0) : commaTab);
    }
  }
}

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
