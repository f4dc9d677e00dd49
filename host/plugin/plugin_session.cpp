/*
 * Ties the plug-in's start and stop to the life of a session, which only refers to its module and
 * so must end before it, and turns a failing status into an exception.
 */
#include "host/plugin/plugin_session.h"

#include "host/core/host_error.h"
#include "host/core/status_names.h"

namespace sepfmt::host {

void checkStatus(std::uint16_t status, const char *call) {
  if (status == StatusOk) return;
  throw HostError(ErrorKind::Status,
                  std::string(call) + " failed: " + statusDescription(status) + " (" +
                      statusName(status) + ", " + std::to_string(status) + ")",
                  status);
}

PluginSession::PluginSession(const PluginModule &module) : module_(module) {
  const std::uint16_t status = entryPoints().initialize(0);
  if (status != StatusOk) {
    // The destructor does not run after a throwing constructor, so a failed start is paired with
    // its stop here.
    entryPoints().terminate();
    checkStatus(status, "RPXINITIALIZE");
  }
}

PluginSession::~PluginSession() {
  entryPoints().terminate();
}

const FormatCatalogue &PluginSession::catalogue() const {
  const FormatCatalogue *catalogue = entryPoints().getExportFormats();
  if (catalogue == nullptr) fail(ErrorKind::Plugin, "the plug-in offers no format catalogue");
  return *catalogue;
}

}  // namespace sepfmt::host
