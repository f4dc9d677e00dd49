// A loaded sepfmt.so with every entry point a host calls resolved by name.
// Loading fails with a clear message for a missing file, a file that is no
// loadable module, a missing entry point or an interface version this host
// does not know.
#pragma once

#include <string>

#include "sepfmt/rpx.h"

namespace sepfmt::host {

struct EntryPoints {
  RpxInitializeFn initialize;
  RpxTerminateFn terminate;
  RpxGetVersionFn getVersion;
  RpxGetExportFormatsFn getExportFormats;
  RpxInitExportFormatFn initExportFormat;
  RpxTermExportFormatFn termExportFormat;
  RpxEncodeFormatOptionsFn encodeFormatOptions;
  RpxDecodeFormatOptionsFn decodeFormatOptions;
  RpxFreeFormatOptionsFn freeFormatOptions;
  RpxStartJobFn startJob;
  RpxEndJobFn endJob;
  RpxProcessRecordFn processRecord;
  RpxGetPageNFn getPageN;
  RpxGetErrorTextFn getErrorText;
  RpxSetDialogPresenterFn setDialogPresenter;
};

class PluginModule {
 public:
  // Throws HostError(ErrorKind::Plugin) when the module cannot be used.
  explicit PluginModule(const std::string &path);
  ~PluginModule();
  PluginModule(const PluginModule &) = delete;
  PluginModule &operator=(const PluginModule &) = delete;

  const EntryPoints &entryPoints() const { return entryPoints_; }
  // Any other exported symbol of the module (a test variant's hooks), or null.
  void *symbol(const char *name) const;
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  void *handle_ = nullptr;
  EntryPoints entryPoints_{};
};

}  // namespace sepfmt::host
