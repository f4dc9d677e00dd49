// Start-up tests load a copy of the built plug-in from a fresh directory that
// holds just the resource modules a case needs, under the file names the case
// tests, with a profile and a probe log of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "fault_hooks.h"
#include "host/plugin/plugin_module.h"
#include "host/report_building/report_builder.h"
#include "sepfmt/rpx.h"

namespace sepfmt::startup_test {

// A test resource module built from tests/startup/modules: sepfmt<name>.so.
std::string testModule(const std::string &name);
inline const std::string germanModule = buildPaths::germanModule;
inline const std::string realPlugin = buildPaths::plugin;
inline const std::string faultPlugin = buildPaths::faultsPlugin;

// A report whose one detail record holds a text field per value.
std::unique_ptr<host::ReportBuilder> oneRecordReport(const std::vector<std::string> &values);

class PluginDirectory {
 public:
  // The plug-in's directory is `subdirectory` below a new temporary one.
  explicit PluginDirectory(const std::string &subdirectory = {});
  ~PluginDirectory();
  PluginDirectory(const PluginDirectory &) = delete;
  PluginDirectory &operator=(const PluginDirectory &) = delete;

  const std::string &path() const { return path_; }
  std::string pluginFile(const std::string &fileName = "sepfmt.so") const {
    return path_ + "/" + fileName;
  }
  // Copies a built plug-in in, as sepfmt.so unless told otherwise.
  void copyPlugin(const std::string &built, const std::string &fileName = "sepfmt.so");
  // Copies a built module in under `fileName`, relative to the plug-in's directory.
  void copyModule(const std::string &built, const std::string &fileName);
  // The profile the plug-in reads (SEPFMT_PROFILE); empty until written.
  void writeProfile(const std::string &contents);
  // Names of the test modules loaded so far, in order.
  std::vector<std::string> probes() const;

 private:
  std::string root_;
  std::string path_;
};

// A loaded plug-in and its entry points; the fault hooks are null unless the
// file is the fault-injection variant.
class Plugin {
 public:
  explicit Plugin(const std::string &file);
  ~Plugin();
  Plugin(const Plugin &) = delete;
  Plugin &operator=(const Plugin &) = delete;

  void unload();
  // Whether a file is loaded in the process, without loading it.
  static bool isLoaded(const std::string &file);

  // The catalogue's display names, "(null)" for a null one.
  std::vector<std::string> displayNames() const;
  // A new instance of format 0 or 1 for the report, with an options block.
  RpxInstance *createInstance(std::uint32_t formatId, const host::ReportBuilder &report);
  // One job of one record on the instance; the bytes written.
  std::string runJob(RpxInstance *instance, const host::ReportBuilder &report);
  // One job of oneRecordReport(values) through a new instance of format 0 or 1.
  std::string exportRecord(std::uint32_t formatId, const std::vector<std::string> &values);

  RpxInitializeFn initialize = nullptr;
  RpxTerminateFn terminate = nullptr;
  RpxGetVersionFn getVersion = nullptr;
  RpxGetExportFormatsFn getExportFormats = nullptr;
  RpxGetPageNFn getPageN = nullptr;
  RpxGetErrorTextFn getErrorText = nullptr;
  RpxInitExportFormatFn initExportFormat = nullptr;
  RpxTermExportFormatFn termExportFormat = nullptr;
  RpxStartJobFn startJob = nullptr;
  RpxProcessRecordFn processRecord = nullptr;
  RpxEndJobFn endJob = nullptr;

  SepfmtTestHeapFailAtFn heapFailAt = nullptr;
  SepfmtTestHeapLiveBlocksFn heapLiveBlocks = nullptr;
  SepfmtTestHeapRequestsFn heapRequests = nullptr;

 private:
  std::optional<host::PluginModule> module_;
};

class StartupTest : public ::testing::Test {
 protected:
  // Copies `built` into the directory and loads it from there.
  Plugin &load(const std::string &built = realPlugin, const std::string &fileName = "sepfmt.so");

  PluginDirectory directory_;
  std::unique_ptr<Plugin> plugin_;
};

}  // namespace sepfmt::startup_test
