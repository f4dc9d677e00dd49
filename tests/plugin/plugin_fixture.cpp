/*
 * Builds option blocks and records byte by byte and runs each test against its own load of the
 * plug-in. SetUp loads and initializes the module, tryCreate notes every instance it gets, and
 * TearDown releases those before it terminates and unloads. The fault variant adds checks that the
 * file is there and has the heap hooks.
 */
#include "plugin_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "build_paths.h"

namespace sepfmt::test {

// Copies the bytes, so the result stays valid after the plug-in releases or rewrites its block.
Bytes bytesOf(const void *data, std::size_t size) {
  const auto *first = static_cast<const std::uint8_t *>(data);
  return Bytes(first, first + size);
}

namespace {

// Low byte first: 0x1234 becomes 34 12.
void putWord(Bytes &bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

// The 8 is three words, the quote byte and the closing NUL. A separator of ";" gives a size of 9,
// stored with PackedFlag set, and starts at offset 7.
Bytes charSepBlock(const std::string &separator, std::uint8_t quoteChar,
                   std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats) {
  Bytes block;
  putWord(block, static_cast<std::uint16_t>((separator.size() + 8) | PackedFlag));
  putWord(block, sameNumberFormats);
  putWord(block, sameDateFormats);
  block.push_back(quoteChar);
  block.insert(block.end(), separator.begin(), separator.end());
  block.push_back(0);
  return block;
}

Bytes charSepExtendedBlock(const std::string &separator, const std::string &quote,
                           std::uint16_t extensions, std::uint16_t sameNumberFormats,
                           std::uint16_t sameDateFormats) {
  Bytes block = charSepBlock(separator, quote.empty() ? 0 : static_cast<std::uint8_t>(quote[0]),
                             sameNumberFormats, sameDateFormats);
  putWord(block, extensions);
  block.push_back(static_cast<std::uint8_t>(quote.size()));
  block.insert(block.end(), quote.begin(), quote.end());
  // The size word from charSepBlock ends at the NUL, so it is rewritten for the whole block. With
  // ";" and "<<" that is 9 + 2 + 1 + 2 = 14.
  const auto size = static_cast<std::uint16_t>(block.size() | PackedFlag);
  block[0] = static_cast<std::uint8_t>(size & 0xFF);
  block[1] = static_cast<std::uint8_t>(size >> 8);
  return block;
}

Bytes commaTabExtendedBlock(std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats,
                            std::uint16_t extensions) {
  // The size word is written before the extension word is appended, so it must already name the
  // full extended size.
  Bytes block =
      commaTabBlock(sameNumberFormats, sameDateFormats, sizeof(CommaTabExtendedOptionBlock));
  putWord(block, extensions);
  return block;
}

// Writes six bytes whatever size says; a caller that names a larger size appends the rest itself.
Bytes commaTabBlock(std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats,
                    std::uint16_t size) {
  Bytes block;
  putWord(block, size);
  putWord(block, sameNumberFormats);
  putWord(block, sameDateFormats);
  return block;
}

Bytes charSepRecord(const char *separator, std::uint8_t quoteChar, std::uint16_t sameNumberFormats,
                    std::uint16_t sameDateFormats) {
  Bytes record;
  putWord(record, sizeof(CharSepOptionRecord));
  putWord(record, sameNumberFormats);
  putWord(record, sameDateFormats);
  record.push_back(quoteChar);
  record.resize(sizeof(CharSepOptionRecord));
  // Stores the pointer, not the text, so the separator must outlive the record. The resize above
  // has zeroed the remaining bytes.
  std::memcpy(record.data() + offsetof(CharSepOptionRecord, separator), &separator,
              sizeof separator);
  return record;
}

void PluginTest::SetUp() {
  // No user profile: no language module is chosen and the regional settings
  // are the defaults, whatever the machine has.
  const std::string noProfile = std::string(buildPaths::testData) + "/plugin/absent-profile.ini";
  // Set before the load, so the module finds it from its first call on.
  setenv("SEPFMT_PROFILE", noProfile.c_str(), 1);
  plugin_ = std::make_unique<LoadedPlugin>(path_);
  ASSERT_EQ(plugin_->initialize(0), StatusOk);
}

void PluginTest::TearDown() {
  // googletest runs TearDown even when SetUp failed, so there may be no plug-in here.
  if (plugin_ == nullptr) return;
  // Instances go while the module is still initialized. Handles that a test has already released
  // are ignored.
  for (RpxInstance *instance : instances_) plugin_->termExportFormat(instance, 0);
  plugin_->setDialogPresenter(nullptr, nullptr);
  plugin_->terminate();
  plugin_.reset();
}

void PluginTest::usePresenter(ScriptedPresenter &presenter) {
  ASSERT_EQ(plugin_->setDialogPresenter(ScriptedPresenter::present, &presenter), StatusOk);
}

std::uint16_t PluginTest::tryCreate(std::uint32_t formatId, const void *options,
                                    RpxInstance **instanceOut, const FileTypeList **fileTypesOut,
                                    const ReportDescription *report) {
  const std::uint16_t status = plugin_->initExportFormat(
      0x4711, report == nullptr ? &report_ : report, formatId, options, instanceOut, fileTypesOut);
  // The place is read only after success, so a test that expects a refusal may pass null for it.
  if (status == StatusOk && *instanceOut != nullptr) instances_.push_back(*instanceOut);
  return status;
}

// Failures are only recorded, and the caller then gets null and runs on.
RpxInstance *PluginTest::create(std::uint32_t formatId, const void *options,
                                const ReportDescription *report) {
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  EXPECT_EQ(tryCreate(formatId, options, &instance, &fileTypes, report), StatusOk)
      << "format " << formatId;
  EXPECT_NE(instance, nullptr);
  return instance;
}

Bytes PluginTest::encode(RpxInstance *instance) {
  const void *block = nullptr;
  std::uint16_t size = 0;
  EXPECT_EQ(plugin_->encodeFormatOptions(instance, &block, &size), StatusOk);
  if (block == nullptr) return {};
  return bytesOf(block, size);
}

void FaultPluginTest::SetUp() {
  ASSERT_EQ(access(faultPluginPath().c_str(), R_OK), 0) << "no " << faultPluginPath();
  PluginTest::SetUp();
  // A failed ASSERT in the base SetUp returns from that function only. Without this check, the
  // next line could use a plug-in that was never loaded.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(plugin().hasHeapHooks());
}

void FaultPluginTest::TearDown() {
  if (!loaded() || !plugin().hasHeapHooks()) return;
  // A failure the test left set must not hit heap requests made during the release.
  plugin().failHeapAt(0);
  PluginTest::TearDown();
}

}  // namespace sepfmt::test
