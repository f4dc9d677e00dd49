// A second loaded copy of the plug-in, with module state of its own, for a
// caller that runs beside the first one (the plug-in takes one call at a
// time per loaded module). A module is loaded once per file, so the copy
// is a file of its own: sepfmt.so copied into a private directory whose
// path is exactly as long as the original directory's, with the language
// modules beside it linked in. The copy then picks its language module
// exactly as the original does (the plug-in only probes beside itself, and
// only when its own path fits its limit). The files are registered with
// the signal cleanup before the first is made, and removed again as soon
// as the copy is started, or its start failed; the loaded copy stays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/plugin/format_instance.h"

namespace sepfmt::host {

class PluginCopy {
 public:
  // Loads and starts a copy of the plug-in at `pluginPath` and makes an
  // instance of format `formatId` with the options block `options`. Throws
  // HostError when no copy can be made or started here.
  PluginCopy(const std::string &pluginPath, const ReportDescription &report, std::uint32_t formatId,
             const std::vector<std::uint8_t> &options);

  const EntryPoints &entryPoints() const { return module_->entryPoints(); }
  const FormatInstance &instance() const { return *instance_; }

 private:
  std::unique_ptr<PluginModule> module_;
  std::unique_ptr<PluginSession> session_;
  std::unique_ptr<FormatInstance> instance_;
};

}  // namespace sepfmt::host
