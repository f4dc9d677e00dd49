// The instance entry points through the real plug-in: what RPXINITEXPORTFORMAT
// leaves behind on each way out, handles that are not live instances, and
// the release of instances.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plugin_fixture.h"
#include "row_name.h"

namespace sepfmt::test {
namespace {

using EntryPointTest = FaultPluginTest;

// Each pass leaves out one argument: the report in pass 0, the instance place in pass 1, the file
// type place in pass 2. The two others stay valid, so the refusal can only come from the missing
// one.
TEST_F(EntryPointTest, InitRefusesMissingPlacesAndReportWithoutLeavingAnything) {
  const std::uint32_t before = plugin().liveBlocks();
  const FileTypeList untouched{};
  for (int missing = 0; missing < 3; ++missing) {
    // Not null and never dereferenced: a null afterwards proves that the refused call wrote to the
    // place.
    auto *instance = reinterpret_cast<RpxInstance *>(0x1);
    const FileTypeList *fileTypes = &untouched;
    const ReportDescription *report = missing == 0 ? nullptr : &report_;
    RpxInstance **instanceOut = missing == 1 ? nullptr : &instance;
    const FileTypeList **fileTypesOut = missing == 2 ? nullptr : &fileTypes;
    EXPECT_EQ(
        plugin().initExportFormat(0, report, RPX_FORMAT_CSV, nullptr, instanceOut, fileTypesOut),
        StatusNullPointer)
        << missing;
    if (instanceOut != nullptr) {
      EXPECT_EQ(instance, nullptr) << missing;
    }
    // Unlike the instance place, this one must keep the caller's value on refusal. It starts with
    // a real address because a null start could not be told from a cleared place.
    EXPECT_EQ(fileTypes, &untouched) << missing;
  }
  EXPECT_EQ(plugin().liveBlocks(), before);
}

struct FileTypeCase {
  const char *name;
  std::uint32_t formatId;
  const char *extension;
  friend void PrintTo(const FileTypeCase &c, std::ostream *os) { *os << c.name; }
};

// The id 7 has no format of its own, yet creation succeeds and hands out the file types of id 2.
const FileTypeCase fileTypeCases[] = {
    {"csv", 0, "csv"}, {"tsv", 1, "tsv"}, {"chr", 2, "chr"}, {"id_7", 7, "chr"}};

class FileTypes : public EntryPointTest, public ::testing::WithParamInterface<FileTypeCase> {};

TEST_P(FileTypes, InitHandsOutThoseOfTheFormat) {
  const FileTypeCase &c = GetParam();
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  // The block layout has to suit the id: 0 and 1 take the comma/tab block, while 2 and 7 take the
  // one with separator and quote.
  const Bytes options = c.formatId < 2 ? commaTabBlock(0, 0) : charSepBlock(",", '"');
  ASSERT_EQ(tryCreate(c.formatId, options.data(), &instance, &fileTypes), StatusOk);
  ASSERT_NE(fileTypes, nullptr);
  EXPECT_STREQ(fileTypes->items[0]->extension, c.extension);
}

INSTANTIATE_TEST_SUITE_P(EntryPointTest, FileTypes, ::testing::ValuesIn(fileTypeCases), RowName());

TEST_F(EntryPointTest, ForwardingRefusesHandlesThatAreNoLiveInstance) {
  // The fixture has noted this handle too and releases it once more in TearDown, which relies on a
  // repeated release being ignored.
  RpxInstance *released = create(RPX_FORMAT_CHR, charSepBlock(",", '"').data());
  ASSERT_EQ(plugin().termExportFormat(released, 0), StatusOk);
  int local = 0;
  // Points at live memory that is no instance. That local is still 0 at the end shows that no call
  // wrote its first bytes through the handle.
  auto *foreign = reinterpret_cast<RpxInstance *>(&local);

  const void *block = nullptr;
  std::uint16_t size = 0;
  void *record = nullptr;
  const JobServices job{};
  const std::pair<const char *, std::function<std::uint16_t(RpxInstance *)>> calls[] = {
      {"encode", [&](RpxInstance *i) { return plugin().encodeFormatOptions(i, &block, &size); }},
      {"decode", [&](RpxInstance *i) { return plugin().decodeFormatOptions(i, &record); }},
      {"start", [&](RpxInstance *i) { return plugin().startJob(i, &job); }},
      {"end", [&](RpxInstance *i) { return plugin().endJob(i); }},
      {"record", [&](RpxInstance *i) { return plugin().processRecord(i, 0, 0); }},
  };
  // Counted after the release above, so the comparison covers just the 15 refused calls, five
  // entry points with three handles each.
  const std::uint32_t before = plugin().liveBlocks();
  for (RpxInstance *handle : {static_cast<RpxInstance *>(nullptr), released, foreign}) {
    for (const auto &[name, call] : calls) {
      EXPECT_EQ(call(handle), StatusNullPointer) << name;
    }
  }
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(local, 0);
  EXPECT_EQ(plugin().liveBlocks(), before);
}

TEST_F(EntryPointTest, EncodeAndDecodeRefuseNullPlaces) {
  RpxInstance *chr = create(RPX_FORMAT_CHR);
  RpxInstance *csv = create(RPX_FORMAT_CSV);
  // Both instances exist by now and stay until TearDown. A refused call that kept a block or a
  // record would raise the count.
  const std::uint32_t before = plugin().liveBlocks();
  for (RpxInstance *instance : {chr, csv}) {
    const void *block = nullptr;
    std::uint16_t size = 0;
    EXPECT_EQ(plugin().encodeFormatOptions(instance, nullptr, &size), StatusNullPointer);
    EXPECT_EQ(plugin().encodeFormatOptions(instance, &block, nullptr), StatusNullPointer);
    EXPECT_EQ(plugin().decodeFormatOptions(instance, nullptr), StatusNullPointer);
  }
  EXPECT_EQ(plugin().liveBlocks(), before);
}

TEST_F(EntryPointTest, TermReleasesLiveInstancesAndIgnoresEverythingElse) {
  // Counted before the instances are made, so equality at the end needs both of them gone, with
  // all they own.
  const std::uint32_t before = plugin().liveBlocks();
  RpxInstance *chr = create(RPX_FORMAT_CHR);
  // Gives the instance an encoded block of its own, which the release must free as well.
  encode(chr);
  RpxInstance *tsv = create(RPX_FORMAT_TSV);
  int local = 0;
  EXPECT_EQ(plugin().termExportFormat(nullptr, 0), StatusOk);
  EXPECT_EQ(plugin().termExportFormat(reinterpret_cast<RpxInstance *>(&local), 0), StatusOk);
  EXPECT_EQ(plugin().termExportFormat(chr, 0), StatusOk);
  EXPECT_EQ(plugin().termExportFormat(chr, 0), StatusOk) << "a second release is ignored";
  // A second argument other than 0 changes neither the status nor the release.
  EXPECT_EQ(plugin().termExportFormat(tsv, 7), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), before);
}

TEST_F(EntryPointTest, TheLastTerminateReleasesWhatTheHostLeft) {
  // What a start and stop without instances leaves: the module-wide texts.
  ASSERT_EQ(plugin().terminate(), StatusOk);
  // Initialize and terminate are counted. The fixture's start made 1 and the terminate above 0;
  // the two starts below make 2, the next terminate 1, which keeps everything, and the last one 0,
  // which releases.
  const std::uint32_t stopped = plugin().liveBlocks();
  ASSERT_EQ(plugin().initialize(0), StatusOk);
  ASSERT_EQ(plugin().initialize(0), StatusOk);
  // Neither instance is released by the test. The fixture still holds both handles and passes them
  // to a later load of the texts in TearDown, where they are ignored as no longer live.
  encode(create(RPX_FORMAT_CHR));
  create(RPX_FORMAT_CSV);
  ASSERT_EQ(plugin().terminate(), StatusOk);
  EXPECT_GT(plugin().liveBlocks(), stopped) << "only the last terminate releases";
  ASSERT_EQ(plugin().terminate(), StatusOk);
  EXPECT_EQ(plugin().liveBlocks(), stopped);
  ASSERT_EQ(plugin().initialize(0), StatusOk);  // for the fixture's own stop
}

struct StorageCase {
  const char *name;
  std::uint32_t formatId;
  Bytes options;
  friend void PrintTo(const StorageCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<StorageCase> storageCases() {
  return {
      {"csv", RPX_FORMAT_CSV, commaTabBlock(1, 1)},
      {"chr", RPX_FORMAT_CHR, charSepBlock(";", '"')},
  };
}

class InitWithoutStorage : public EntryPointTest,
                           public ::testing::WithParamInterface<StorageCase> {};

// Fails the first heap request, then the second, and so on until creation succeeds. If creation
// makes n requests, passes 1 to n fail and pass n + 1 succeeds, because its failing request is
// never reached.
TEST_P(InitWithoutStorage, FailsAtEveryRequestWithoutLeaking) {
  const StorageCase &c = GetParam();
  const std::uint32_t before = plugin().liveBlocks();
  std::uint32_t failing = 1;
  for (;; ++failing) {
    RpxInstance *instance = reinterpret_cast<RpxInstance *>(0x1);
    const FileTypeList *fileTypes = nullptr;
    plugin().failHeapAt(failing);
    const std::uint16_t status = tryCreate(c.formatId, c.options.data(), &instance, &fileTypes);
    // In the pass that succeeds, the failure is still pending. Switched off here, it cannot hit a
    // later request.
    plugin().failHeapAt(0);
    // The instance made in this pass is noted by tryCreate, so TearDown releases it.
    if (status == StatusOk) break;
    EXPECT_EQ(status, StatusNoMemory) << "request " << failing;
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(fileTypes, nullptr);
    EXPECT_EQ(plugin().liveBlocks(), before) << "request " << failing;
  }
  // Ending at 1 would mean that creation succeeded although its first request was set to fail, so
  // it made none.
  EXPECT_GT(failing, 1u) << "the instance needs storage";
}

INSTANTIATE_TEST_SUITE_P(EntryPointTest, InitWithoutStorage, ::testing::ValuesIn(storageCases()),
                         RowName());

}  // namespace
}  // namespace sepfmt::test
