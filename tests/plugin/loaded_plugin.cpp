#include "loaded_plugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace sepfmt::test {

std::string pluginPath() {
  return SEPFMT_PLUGIN_PATH;
}

std::string faultPluginPath() {
  return std::string(SEPFMT_MODULE_DIR) + "/" + SEPFMT_FAULTS_MODULE_NAME;
}

LoadedPlugin::LoadedPlugin(const std::string &path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  initialize = resolve<RpxInitializeFn>("RPXINITIALIZE");
  terminate = resolve<RpxTerminateFn>("RPXTERMINATE");
  getExportFormats = resolve<RpxGetExportFormatsFn>("RPXGETEXPORTFORMATS");
  initExportFormat = resolve<RpxInitExportFormatFn>("RPXINITEXPORTFORMAT");
  termExportFormat = resolve<RpxTermExportFormatFn>("RPXTERMEXPORTFORMAT");
  encodeFormatOptions = resolve<RpxEncodeFormatOptionsFn>("RPXENCODEFORMATOPTIONS");
  decodeFormatOptions = resolve<RpxDecodeFormatOptionsFn>("RPXDECODEFORMATOPTIONS");
  freeFormatOptions = resolve<RpxFreeFormatOptionsFn>("RPXFREEFORMATOPTIONS");
  startJob = resolve<RpxStartJobFn>("RPXSTARTJOB");
  endJob = resolve<RpxEndJobFn>("RPXENDJOB");
  processRecord = resolve<RpxProcessRecordFn>("RPXPROCESSRECORD");
  setDialogPresenter = resolve<RpxSetDialogPresenterFn>("RPXSETDIALOGPRESENTER");
  heapFailAt_ = reinterpret_cast<decltype(heapFailAt_)>(symbol("SEPFMTTEST_HEAPFAILAT"));
  heapLiveBlocks_ =
      reinterpret_cast<decltype(heapLiveBlocks_)>(symbol("SEPFMTTEST_HEAPLIVEBLOCKS"));
}

LoadedPlugin::~LoadedPlugin() {
  if (handle_ != nullptr) dlclose(handle_);
}

void *LoadedPlugin::symbol(const char *name) const {
  return dlsym(handle_, name);
}

template <typename Function>
Function LoadedPlugin::resolve(const char *name) const {
  void *address = symbol(name);
  if (address == nullptr) throw std::runtime_error(std::string("no entry point ") + name);
  return reinterpret_cast<Function>(address);
}

void LoadedPlugin::failHeapAt(std::uint32_t nth, bool sticky) const {
  if (heapFailAt_ == nullptr) throw std::runtime_error("not the fault-injection plug-in");
  heapFailAt_(nth, sticky ? 1 : 0);
}

std::uint32_t LoadedPlugin::liveBlocks() const {
  if (heapLiveBlocks_ == nullptr) throw std::runtime_error("not the fault-injection plug-in");
  return heapLiveBlocks_();
}

}  // namespace sepfmt::test
