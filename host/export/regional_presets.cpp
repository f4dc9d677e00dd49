/*
 * Lists the regional presets from the header's table and finds a preset's profile file, trying
 * each known folder in turn relative to the running executable.
 */
#include "host/export/regional_presets.h"

#include <unistd.h>

#include <filesystem>

#include "host/core/host_error.h"
#include "host/plugin/plugin_locator.h"

#ifndef SEPFMT_REGIONAL_DIR_FROM_BIN
#define SEPFMT_REGIONAL_DIR_FROM_BIN "../share/sepfmt/regional"
#endif

namespace sepfmt::host {

std::vector<std::string> regionalPresetNames() {
  std::vector<std::string> names;
  for (const RegionalPreset &preset : RegionalPresets) names.emplace_back(preset.name);
  return names;
}

std::string regionalPresetList() {
  std::string list;
  // Names are padded to a column of five, so "us" gets three blanks. A name may have at most five
  // characters, because the subtraction is unsigned.
  for (const RegionalPreset &preset : RegionalPresets)
    list += "  " + std::string(preset.name) +
            std::string(5 - std::string(preset.name).size(), ' ') + preset.description + "\n";
  return list;
}

std::string regionalPresetPath(const std::string &name) {
  const std::filesystem::path dir(executableDirectory());
  const std::string file = name + ".ini";
  std::string tried;
  for (const std::filesystem::path &candidate :
       {dir / "regional" / file, (dir / SEPFMT_REGIONAL_DIR_FROM_BIN / file).lexically_normal()}) {
    // The first readable candidate wins, so a build tree's preset goes before an installed one.
    if (access(candidate.c_str(), R_OK) == 0) return candidate.string();
    tried += "\n  " + candidate.string();
  }
  fail(ErrorKind::Usage, "the regional preset " + name + ": not installed; looked for" + tried);
}

}  // namespace sepfmt::host
