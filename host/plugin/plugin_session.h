// RPXINITIALIZE and RPXTERMINATE as a pair: a session starts the plug-in and
// stops it again when it goes out of scope, also after a failed start (the
// plug-in counts every start, successful or not).
#pragma once

#include "host/plugin/plugin_module.h"

namespace sepfmt::host {

class PluginSession {
 public:
  // Throws HostError(ErrorKind::Status) when RPXINITIALIZE fails.
  explicit PluginSession(const PluginModule &module);
  ~PluginSession();
  PluginSession(const PluginSession &) = delete;
  PluginSession &operator=(const PluginSession &) = delete;

  const EntryPoints &entryPoints() const { return module_.entryPoints(); }
  const FormatCatalogue &catalogue() const;

 private:
  const PluginModule &module_;
};

// Throws HostError(ErrorKind::Status) naming the call when status is not 0.
void checkStatus(std::uint16_t status, const char *call);

}  // namespace sepfmt::host
