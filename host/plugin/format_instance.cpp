/*
 * Keeps one plug-in instance from its init call to its term call, and copies out the options block
 * the instance encodes.
 */
#include "host/plugin/format_instance.h"

#include <cstring>

#include "host/core/host_error.h"

namespace sepfmt::host {

FormatInstance::FormatInstance(const PluginSession &session, const ReportDescription &report,
                               std::uint32_t formatId, const void *options)
    : entryPoints_(session.entryPoints()), formatId_(formatId) {
  checkStatus(entryPoints_.initExportFormat(0, &report, formatId, options, &instance_, &fileTypes_),
              "RPXINITEXPORTFORMAT");
  // A throw here or from checkStatus leaves the object unbuilt, so the destructor does not run and
  // no null instance reaches termExportFormat.
  if (instance_ == nullptr) fail(ErrorKind::Plugin, "RPXINITEXPORTFORMAT handed out no instance");
}

// The entry points are held by reference and must still be valid here.
FormatInstance::~FormatInstance() {
  entryPoints_.termExportFormat(instance_, 0);
}

std::vector<std::uint8_t> FormatInstance::encodeOptions() const {
  const void *block = nullptr;
  std::uint16_t size = 0;
  checkStatus(entryPoints_.encodeFormatOptions(instance_, &block, &size), "RPXENCODEFORMATOPTIONS");
  if (block == nullptr) fail(ErrorKind::Plugin, "RPXENCODEFORMATOPTIONS handed out no block");
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), block, size);
  return bytes;
}

}  // namespace sepfmt::host
