// A fixture that loads a plug-in afresh for each test, starts it, and offers
// the calls that option and entry-point tests repeat: creating an instance,
// copying an encoded block, building the host's own blocks and records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loaded_plugin.h"
#include "scripted_presenter.h"
#include "sepfmt/rpx.h"

namespace sepfmt::test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const void *data, std::size_t size);

// A CharSepOptionBlock as a host keeps it: (n + 8) | PackedFlag, the flags,
// the quote character and the separator with its NUL.
Bytes charSepBlock(const std::string &separator, std::uint8_t quoteChar,
                   std::uint16_t sameNumberFormats = 0, std::uint16_t sameDateFormats = 0);
// The extended CharSepOptionBlock: the plain block with the quote's first
// character, then the extension bits, the quote's length and the quote;
// the size word covers it all.
Bytes charSepExtendedBlock(const std::string &separator, const std::string &quote,
                           std::uint16_t extensions, std::uint16_t sameNumberFormats = 0,
                           std::uint16_t sameDateFormats = 0);
// A CommaTabOptionBlock with any size word.
Bytes commaTabBlock(std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats,
                    std::uint16_t size = sizeof(CommaTabOptionBlock));
// The 8-byte CommaTabExtendedOptionBlock.
Bytes commaTabExtendedBlock(std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats,
                            std::uint16_t extensions);
// A CharSepOptionRecord whose separator pointer is `separator` (may be null).
Bytes charSepRecord(const char *separator, std::uint8_t quoteChar,
                    std::uint16_t sameNumberFormats = 0, std::uint16_t sameDateFormats = 0);

class PluginTest : public ::testing::Test {
 protected:
  explicit PluginTest(std::string path = pluginPath()) : path_(std::move(path)) {}

  void SetUp() override;
  void TearDown() override;

  LoadedPlugin &plugin() { return *plugin_; }
  bool loaded() const { return plugin_ != nullptr; }
  void usePresenter(ScriptedPresenter &presenter);

  // RPXINITEXPORTFORMAT expecting success, for `report` (null: report_); the
  // instance is released at the end.
  RpxInstance *create(std::uint32_t formatId, const void *options = nullptr,
                      const ReportDescription *report = nullptr);
  // RPXINITEXPORTFORMAT as it stands; *instanceOut and *fileTypesOut as the plug-in left them.
  std::uint16_t tryCreate(std::uint32_t formatId, const void *options, RpxInstance **instanceOut,
                          const FileTypeList **fileTypesOut,
                          const ReportDescription *report = nullptr);
  // RPXENCODEFORMATOPTIONS expecting success: a copy of the block's bytes.
  Bytes encode(RpxInstance *instance);

  // Enough of a report for an instance that runs no job.
  ReportDescription report_{};

 private:
  std::string path_;
  std::unique_ptr<LoadedPlugin> plugin_;
  std::vector<RpxInstance *> instances_;
};

// The same fixture over the fault-injection variant.
class FaultPluginTest : public PluginTest {
 protected:
  FaultPluginTest() : PluginTest(faultPluginPath()) {}
  void SetUp() override;
  void TearDown() override;
};

}  // namespace sepfmt::test
