// What a careless host gets: handles of released instances, job calls after
// a start that failed, options records given back wrongly, and instances
// asked for while the module has no texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/report_building/report_builder.h"
#include "plugin_fixture.h"
#include "row_name.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::test {
namespace {

using host::Callback;
using host::RecordingJobServices;
using host::ReportBuilder;
using host::textOnly;

using MisuseTest = FaultPluginTest;

void buildReport(ReportBuilder &report) {
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Title"));
  report.detail().field(RPX_KIND_OTHER, textOnly("row"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
}

// Handles of many released instances, some of whose storage the heap gives
// to the instances made after them: none reaches a live instance.
TEST_F(MisuseTest, AReleasedHandleNeverReachesALaterInstance) {
  ReportBuilder report;
  buildReport(report);
  std::vector<RpxInstance *> released;
  for (int i = 0; i < 20; ++i) {
    RpxInstance *instance = create(i % 2 == 0 ? RPX_FORMAT_CSV : RPX_FORMAT_CHR,
                                   charSepBlock(";", '"').data(), report.report());
    released.push_back(instance);
    ASSERT_EQ(plugin().termExportFormat(instance, 0), StatusOk);
  }
  RpxInstance *live = create(RPX_FORMAT_TSV, commaTabBlock(0, 0).data(), report.report());
  const std::uint32_t blocks = plugin().liveBlocks();

  RecordingJobServices host(report);
  for (RpxInstance *stale : released) {
    ASSERT_NE(stale, live);
    const void *block = nullptr;
    std::uint16_t size = 0;
    void *record = nullptr;
    EXPECT_EQ(plugin().encodeFormatOptions(stale, &block, &size), StatusNullPointer);
    EXPECT_EQ(plugin().decodeFormatOptions(stale, &record), StatusNullPointer);
    EXPECT_EQ(plugin().startJob(stale, host.services()), StatusNullPointer);
    EXPECT_EQ(plugin().processRecord(stale, 0, 0), StatusNullPointer);
    EXPECT_EQ(plugin().endJob(stale), StatusNullPointer);
    EXPECT_EQ(plugin().termExportFormat(stale, 0), StatusOk);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(record, nullptr);
  }
  EXPECT_EQ(host.calls().size(), 0u);
  EXPECT_EQ(plugin().liveBlocks(), blocks) << "the live instance was not released";
  EXPECT_EQ(encode(live), commaTabBlock(0, 0));
}

// A start that fails leaves no job; the job's entry points answer 5 and
// write nothing until a start succeeds.
struct FailedStartCase {
  const char *name;
  bool grid;
  bool withFooter;
  std::uint16_t startStatus;
  friend void PrintTo(const FailedStartCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<FailedStartCase> failedStartCases() {
  return {
      {"record_mode_no_footer", false, false, StatusNullPointer},
      {"grid_mode_the_opening_write_fails", true, true, 9},
  };
}

class FailedStart : public MisuseTest, public ::testing::WithParamInterface<FailedStartCase> {};

TEST_P(FailedStart, LeavesNoJob) {
  const FailedStartCase &c = GetParam();
  ReportBuilder report;
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Title"));
  const host::MemoryField &row = report.detail().field(RPX_KIND_OTHER, textOnly("row"));
  if (c.withFooter) report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  if (c.grid) {
    report.mode(GridMode);
    report.cellList(1).row().cell(row, textOnly("cell"));
  }
  RpxInstance *instance = create(RPX_FORMAT_CSV, commaTabBlock(1, 1).data(), report.report());

  RecordingJobServices failing(report);
  failing.failCall(Callback::WriteOutput, 1, 9);
  EXPECT_EQ(plugin().startJob(instance, failing.services()), c.startStatus);
  const std::size_t callsOfTheStart = failing.calls().size();
  EXPECT_EQ(plugin().processRecord(instance, 0, 0), StatusNullPointer);
  EXPECT_EQ(plugin().endJob(instance), StatusNullPointer);
  EXPECT_EQ(plugin().processRecord(instance, 0, 0), StatusNullPointer);
  EXPECT_EQ(failing.calls().size(), callsOfTheStart) << "nothing called after the start";

  if (!c.withFooter) report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  RecordingJobServices working(report);
  ASSERT_EQ(plugin().startJob(instance, working.services()), StatusOk);
  EXPECT_EQ(plugin().processRecord(instance, 0, 0), StatusOk);
  EXPECT_EQ(plugin().endJob(instance), StatusOk);
  EXPECT_EQ(plugin().endJob(instance), StatusNullPointer) << "the job has ended";
  EXPECT_FALSE(working.output().empty());
}

INSTANTIATE_TEST_SUITE_P(MisuseTest, FailedStart, ::testing::ValuesIn(failedStartCases()),
                         RowName());

// RPXFREEFORMATOPTIONS releases a record this module handed out and the host
// has not given back, whole, under any format id of the catalogue; anything
// else it leaves alone.
TEST_F(MisuseTest, FreeReleasesOnlyLiveRecordsAndEachWhole) {
  RpxInstance *chr = create(RPX_FORMAT_CHR, charSepBlock(";", '"').data());
  RpxInstance *csv = create(RPX_FORMAT_CSV, commaTabBlock(0, 0).data());
  auto decode = [&](RpxInstance *instance) {
    void *record = nullptr;
    EXPECT_EQ(plugin().decodeFormatOptions(instance, &record), StatusOk);
    return record;
  };
  // Held throughout, so that no record made later takes its place.
  void *live = decode(chr);
  const void *block = nullptr;
  std::uint16_t size = 0;
  ASSERT_EQ(plugin().encodeFormatOptions(chr, &block, &size), StatusOk);
  const Bytes encoded = bytesOf(block, size);
  const std::uint32_t holding = plugin().liveBlocks();

  // A record of the other kind of format goes back whole all the same.
  void *chrRecord = decode(chr);
  void *csvRecord = decode(csv);
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CSV, chrRecord), StatusOk);
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, csvRecord), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), holding) << "the separator copy went with its record";

  // A host that changed its record's separator pointer still gives back
  // the copy the module made, not what the pointer says now.
  void *changed = decode(chr);
  char local[] = "x";
  char *pointer = local;
  std::memcpy(static_cast<char *>(changed) + offsetof(CharSepOptionRecord, separator), &pointer,
              sizeof pointer);
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, changed), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), holding);

  // None of these is a record the host holds: released ones, the host's
  // own memory, a block the instance owns, and a pointer inside a record.
  CharSepOptionRecord own{};
  for (void *stray :
       {chrRecord, csvRecord, changed, static_cast<void *>(&own), const_cast<void *>(block),
        static_cast<void *>(static_cast<char *>(live) + 1)}) {
    for (std::uint32_t formatId : {RPX_FORMAT_CSV, RPX_FORMAT_TSV, RPX_FORMAT_CHR}) {
      EXPECT_EQ(plugin().freeFormatOptions(formatId, stray), StatusOk);
    }
  }
  EXPECT_EQ(plugin().liveBlocks(), holding);
  EXPECT_EQ(bytesOf(block, size), encoded) << "the encoded block is still the instance's";
  // An id outside the catalogue releases nothing, also for a live record.
  EXPECT_EQ(plugin().freeFormatOptions(3, live), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), holding);
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, live), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), holding - 2);
}

// A character-separated block is read within its size: its separator ends
// at its NUL or where the NUL belongs (size - 8 characters), whatever lies
// beyond; a tail after the NUL is not part of it.
struct BlockSizeCase {
  const char *name;
  std::uint16_t size;
  std::string inlineBytes;  // from offset 7
  const char *separator;    // what the instance took
  friend void PrintTo(const BlockSizeCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<BlockSizeCase> blockSizeCases() {
  return {
      {"no_nul_the_nuls_place_is_not_read_as_text", 9, ",X", ","},
      {"size_8_the_empty_separator", 8, ";", ""},
      {"a_size_below_the_fixed_part", 3, ";;", ""},
      // After the NUL a tail: no option bits, a quote of one byte.
      {"a_nul_before_the_end", 14, std::string("ab\0\0\0\1'", 7), "ab"},
      {"bytes_past_the_tail", 15, std::string(";\0\0\0\1'XY", 8), ";"},
      {"longer_than_16_characters_cut", 28, "abcdefghijklmnopqrst", "abcdefghijklmnop"},
  };
}

class BlockSizes : public MisuseTest, public ::testing::WithParamInterface<BlockSizeCase> {};

TEST_P(BlockSizes, ReadTheBlockWithinItsSize) {
  const BlockSizeCase &c = GetParam();
  Bytes block = {static_cast<std::uint8_t>(c.size & 0xFF),
                 static_cast<std::uint8_t>((c.size | PackedFlag) >> 8),
                 0,
                 0,
                 0,
                 0,
                 '\''};
  block.insert(block.end(), c.inlineBytes.begin(), c.inlineBytes.end());
  // What follows the block in the host's memory is no part of it.
  block.insert(block.end(), 24, 'Y');
  RpxInstance *instance = create(RPX_FORMAT_CHR, block.data());
  EXPECT_EQ(encode(instance), charSepBlock(c.separator, '\''));
}

INSTANTIATE_TEST_SUITE_P(MisuseTest, BlockSizes, ::testing::ValuesIn(blockSizeCases()), RowName());

// writeOutput's count has 16 bits: a value of 65,535 bytes is handed over
// whole, a longer one not at all (3), after what came before it in the line.
struct LongValueCase {
  const char *name;
  std::uint16_t kind;
  std::size_t length;
  std::uint16_t status;
  std::string prefix;  // what the line holds before the value
  friend void PrintTo(const LongValueCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<LongValueCase> longValueCases() {
  return {
      {"a_text_of_65535_bytes", RPX_KIND_TEXT, 65535, StatusOk, "\""},
      {"a_text_of_65536_bytes", RPX_KIND_TEXT, 65536, StatusShortWrite, "\""},
      {"a_value_joined_to_65535", RPX_KIND_OTHER, 65535, StatusOk, ""},
      {"a_value_joined_to_65536", RPX_KIND_OTHER, 65536, StatusShortWrite, ""},
  };
}

class LongValues : public MisuseTest, public ::testing::WithParamInterface<LongValueCase> {};

TEST_P(LongValues, OfMoreThan65535BytesAreRefused) {
  const LongValueCase &c = GetParam();
  // Joined kinds get their value in two parts.
  const std::string half(c.length / 2, 'a');
  const std::string rest(c.length - half.size(), 'b');
  const std::string whole = half + rest;
  ReportBuilder report;
  report.section(HeaderSection);
  if (c.kind == RPX_KIND_TEXT) {
    report.detail().field(c.kind, textOnly(whole.c_str()));
  } else {
    report.detail().field(c.kind, {.part1 = half.c_str(), .text = rest.c_str()});
  }
  report.section(FooterSection);
  RpxInstance *instance = create(RPX_FORMAT_CSV, commaTabBlock(1, 1).data(), report.report());
  RecordingJobServices host(report);
  ASSERT_EQ(plugin().startJob(instance, host.services()), StatusOk);
  EXPECT_EQ(plugin().processRecord(instance, 0, 0), c.status);
  if (c.status == StatusOk) {
    EXPECT_EQ(host.output(), c.prefix + whole + c.prefix + "\r\n");
  } else {
    EXPECT_EQ(host.output(), c.prefix);
  }
}

INSTANTIATE_TEST_SUITE_P(MisuseTest, LongValues, ::testing::ValuesIn(longValueCases()), RowName());

// Records outlive their instance and the module's texts; the module's
// unload releases those a host never gave back (the leak checker of the
// memory-checked run sees to it).
TEST_F(MisuseTest, RecordsOutliveTheirInstance) {
  RpxInstance *chr = create(RPX_FORMAT_CHR, charSepBlock(";", '"').data());
  void *kept = nullptr;
  void *forgotten = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &kept), StatusOk);
  ASSERT_EQ(plugin().decodeFormatOptions(chr, &forgotten), StatusOk);
  plugin().termExportFormat(chr, 0);
  const std::uint32_t holding = plugin().liveBlocks();
  char *separator = nullptr;
  std::memcpy(&separator, static_cast<char *>(kept) + offsetof(CharSepOptionRecord, separator),
              sizeof separator);
  EXPECT_STREQ(separator, ";");
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, kept), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), holding - 2);

  // An extended record holds a copy of the whole quote too, and goes back
  // with it, whatever its instance became.
  RpxInstance *extended = create(RPX_FORMAT_CHR, charSepExtendedBlock(";", "<<", 0).data());
  void *record = nullptr;
  ASSERT_EQ(plugin().decodeFormatOptions(extended, &record), StatusOk);
  plugin().termExportFormat(extended, 0);
  const std::uint32_t holdingExtended = plugin().liveBlocks();
  EXPECT_EQ(plugin().freeFormatOptions(RPX_FORMAT_CHR, record), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), holdingExtended - 3);
}

// Without the texts there is no instance: before the first RPXINITIALIZE,
// after the last RPXTERMINATE, and after an RPXINITIALIZE that failed.
TEST_F(MisuseTest, NoInstanceWhileTheModuleHasNoTexts) {
  const Bytes block = commaTabBlock(0, 0);
  auto tryCsv = [&] {
    RpxInstance *instance = reinterpret_cast<RpxInstance *>(0x1);
    const FileTypeList *fileTypes = nullptr;
    const std::uint16_t status = tryCreate(RPX_FORMAT_CSV, block.data(), &instance, &fileTypes);
    if (status != StatusOk) {
      EXPECT_EQ(instance, nullptr);
      EXPECT_EQ(fileTypes, nullptr);
    }
    return status;
  };
  ASSERT_EQ(plugin().terminate(), StatusOk);
  EXPECT_EQ(tryCsv(), StatusTextMissing);
  plugin().failHeapAt(1, true);
  EXPECT_EQ(plugin().initialize(0), StatusNoMemory);
  plugin().failHeapAt(0);
  EXPECT_EQ(tryCsv(), StatusTextMissing);
  ASSERT_EQ(plugin().terminate(), StatusOk);
  ASSERT_EQ(plugin().initialize(0), StatusOk);
  EXPECT_EQ(tryCsv(), StatusOk);
}

}  // namespace
}  // namespace sepfmt::test
