/*
 * Turns an optional path from the user into the path of a plug-in file that exists. findPlugin
 * does the probing and answers a miss with an empty result; locatePlugin turns that miss into an
 * error. Only existence is tested, so a directory passes here and is left to PluginModule to
 * refuse.
 */
#include "host/plugin/plugin_locator.h"

#include <unistd.h>

#include <filesystem>

#include "host/core/host_error.h"

#ifndef SEPFMT_PLUGIN_DIR_FROM_BIN
#define SEPFMT_PLUGIN_DIR_FROM_BIN "../lib/sepfmt"
#endif

namespace sepfmt::host {

std::string executableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return self.parent_path().string();
}

std::vector<std::string> pluginCandidates(const std::string &executableDir) {
  const std::filesystem::path dir(executableDir);
  // With the default macro, /opt/x/bin gives /opt/x/bin/sepfmt.so, then
  // /opt/x/lib/sepfmt/sepfmt.so.
  return {(dir / PluginFileName).string(),
          (dir / SEPFMT_PLUGIN_DIR_FROM_BIN / PluginFileName).lexically_normal().string()};
}

std::optional<std::string> findPlugin(const std::optional<std::string> &namedPath) {
  if (namedPath) {
    // A named path that is missing ends the search: the candidates are no fallback for it.
    if (access(namedPath->c_str(), F_OK) != 0) return std::nullopt;
    return *namedPath;
  }
  for (const std::string &candidate : pluginCandidates(executableDirectory())) {
    if (access(candidate.c_str(), F_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string locatePlugin(const std::optional<std::string> &namedPath) {
  if (std::optional<std::string> found = findPlugin(namedPath)) return *found;
  if (namedPath) fail(ErrorKind::Plugin, "plug-in not found: " + *namedPath);
  std::string tried;
  for (const std::string &candidate : pluginCandidates(executableDirectory()))
    tried += "\n  " + candidate;
  fail(ErrorKind::Plugin, "plug-in not found; looked for" + tried + "\n(name one with --plugin)");
}

}  // namespace sepfmt::host
