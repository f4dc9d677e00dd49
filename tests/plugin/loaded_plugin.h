// A test's own load of a built plug-in: dlopen of the file, every entry point
// resolved by name, and the heap hooks when the file is the fault-injection
// variant. Unloading runs the module's exit, so each test starts afresh.
#pragma once

#include <cstdint>
#include <string>

#include "../plugin_faults/fault_hooks.h"
#include "host/plugin/plugin_module.h"
#include "sepfmt/rpx.h"

namespace sepfmt::test {

// The plug-in as a host loads it, and its fault-injection twin beside it.
// Loading is the host library's; a test adds the fault hooks.
std::string pluginPath();
std::string faultPluginPath();

class LoadedPlugin {
 public:
  explicit LoadedPlugin(const std::string &path = pluginPath());
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin &) = delete;
  LoadedPlugin &operator=(const LoadedPlugin &) = delete;

  // The address of an exported symbol, or null.
  void *symbol(const char *name) const { return module_.symbol(name); }

  RpxInitializeFn initialize;
  RpxTerminateFn terminate;
  RpxGetExportFormatsFn getExportFormats;
  RpxInitExportFormatFn initExportFormat;
  RpxTermExportFormatFn termExportFormat;
  RpxEncodeFormatOptionsFn encodeFormatOptions;
  RpxDecodeFormatOptionsFn decodeFormatOptions;
  RpxFreeFormatOptionsFn freeFormatOptions;
  RpxStartJobFn startJob;
  RpxEndJobFn endJob;
  RpxProcessRecordFn processRecord;
  RpxSetDialogPresenterFn setDialogPresenter;

  // Fault-injection variant only: fail the nth heap request from now (and,
  // with sticky, every later one; 0 switches off), and count live blocks.
  void failHeapAt(std::uint32_t nth, bool sticky = false) const;
  std::uint32_t liveBlocks() const;
  bool hasHeapHooks() const { return heapFailAt_ != nullptr && heapLiveBlocks_ != nullptr; }

 private:
  host::PluginModule module_;
  SepfmtTestHeapFailAtFn heapFailAt_ = nullptr;
  SepfmtTestHeapLiveBlocksFn heapLiveBlocks_ = nullptr;
};

}  // namespace sepfmt::test
