/*
 * Loads a plug-in file and offers its entry points as plain function pointers that tests call like
 * methods. The constructor copies them from the host library's module, which the object owns, so
 * they are usable only while it lives. The heap hooks are looked up separately, and their wrappers
 * throw when the loaded file has none.
 */
#include "loaded_plugin.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "build_paths.h"

namespace sepfmt::test {

std::string pluginPath() {
  return buildPaths::plugin;
}

std::string faultPluginPath() {
  return std::string(buildPaths::moduleDir) + "/" + SEPFMT_FAULTS_MODULE_NAME;
}

LoadedPlugin::LoadedPlugin(const std::string &path) : module_(path) {
  const host::EntryPoints &entry = module_.entryPoints();
  initialize = entry.initialize;
  terminate = entry.terminate;
  getExportFormats = entry.getExportFormats;
  initExportFormat = entry.initExportFormat;
  termExportFormat = entry.termExportFormat;
  encodeFormatOptions = entry.encodeFormatOptions;
  decodeFormatOptions = entry.decodeFormatOptions;
  freeFormatOptions = entry.freeFormatOptions;
  startJob = entry.startJob;
  endJob = entry.endJob;
  processRecord = entry.processRecord;
  setDialogPresenter = entry.setDialogPresenter;
  // A missing symbol gives null, which the cast keeps. The ordinary plug-in therefore loads too,
  // and hasHeapHooks tells the two apart.
  heapFailAt_ = reinterpret_cast<SepfmtTestHeapFailAtFn>(symbol("SEPFMTTEST_HEAPFAILAT"));
  heapLiveBlocks_ =
      reinterpret_cast<SepfmtTestHeapLiveBlocksFn>(symbol("SEPFMTTEST_HEAPLIVEBLOCKS"));
}

LoadedPlugin::~LoadedPlugin() = default;

void LoadedPlugin::failHeapAt(std::uint32_t nth, bool sticky) const {
  if (heapFailAt_ == nullptr) throw std::runtime_error("not the fault-injection plug-in");
  heapFailAt_(nth, sticky ? 1 : 0);
}

std::uint32_t LoadedPlugin::liveBlocks() const {
  if (heapLiveBlocks_ == nullptr) throw std::runtime_error("not the fault-injection plug-in");
  return heapLiveBlocks_();
}

}  // namespace sepfmt::test
