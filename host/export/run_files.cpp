/*
 * Gathers the files of a run as RunFile entries and refuses a run in which two of them are the
 * same file. Files are compared by identity and not by name, so links and different spellings of a
 * path are caught. The written flag of each entry does not affect the comparison, but picks the
 * reason given in the message.
 */
#include "host/export/run_files.h"

#include <filesystem>
#include <system_error>

#include "host/core/host_error.h"
#include "host/output/same_file.h"

namespace sepfmt::host {

namespace {

constexpr const char *ModulePrefix = "sepfmt";
constexpr const char *ModuleSuffix = ".so";
constexpr std::size_t LanguageMaxLength = 3;

bool isLanguageAbbreviation(const std::string &text) {
  if (text.empty() || text.size() > LanguageMaxLength) return false;
  for (const char c : text) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

// Why two names of one file cannot both be used.
const char *whyNotOne(const RunFile &first, const RunFile &second) {
  if (first.written && second.written) return "each would overwrite the other";
  if (first.written || second.written) return "the export would overwrite what it reads";
  return "one file cannot be both";
}

}  // namespace

std::optional<RunFile> standardOutputFile() {
  if (!standardOutputIdentity()) return std::nullopt;
  return RunFile{"standard output", "/dev/stdout", true};
}

std::vector<RunFile> languageModules(const std::string &pluginPath) {
  const std::filesystem::path folder = std::filesystem::path(pluginPath).parent_path();
  const std::optional<FileIdentity> plugin = fileIdentity(pluginPath);
  std::vector<RunFile> modules;
  std::error_code error;
  // With the error code passed, a folder that cannot be opened gives an empty range and so no
  // modules, instead of an exception.
  for (const std::filesystem::directory_entry &entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::size_t prefix = std::char_traits<char>::length(ModulePrefix);
    const std::size_t suffix = std::char_traits<char>::length(ModuleSuffix);
    // At least one character must stand between prefix and suffix: "sepfmt.so" is passed over,
    // while "sepfmtde.so" leaves "de" to be checked.
    if (name.size() <= prefix + suffix || name.rfind(ModulePrefix, 0) != 0 ||
        name.compare(name.size() - suffix, suffix, ModuleSuffix) != 0)
      continue;
    if (!isLanguageAbbreviation(name.substr(prefix, name.size() - prefix - suffix))) continue;
    // Built from the folder as given, so a plug-in named without a folder gets "sepfmtde.so" and
    // not "./sepfmtde.so".
    const std::string path = (folder / name).string();
    // A module loaded as the plug-in is not its own language module.
    if (plugin && fileIdentity(path) == plugin) continue;
    modules.push_back({"the language module " + path, path, false});
  }
  return modules;
}

void refuseSharedFiles(const std::vector<RunFile> &files) {
  std::vector<std::optional<FileIdentity>> identities;
  identities.reserve(files.size());
  for (const RunFile &file : files) identities.push_back(fileIdentity(file.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // Two missing identities would compare equal, so a file without one is skipped first.
      if (!identities[i] || identities[i] != identities[j]) continue;
      fail(ErrorKind::Usage, files[i].label + " and " + files[j].label +
                                 ": they name the same file; " + whyNotOne(files[i], files[j]));
    }
  }
}

}  // namespace sepfmt::host
