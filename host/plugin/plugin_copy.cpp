#include "host/plugin/plugin_copy.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace fs = std::filesystem;

namespace {

// The longest directory name the padding uses; below every file system's limit.
constexpr std::size_t PaddingNameLength = 200;
// Modules beside the plug-in that it may load as its language module.
constexpr std::string_view ModulePrefix = "sepfmt";
constexpr std::string_view ModuleSuffix = ".so";

[[noreturn]] void noCopy(const std::string &why) {
  fail(ErrorKind::Plugin, "cannot make a private copy of the plug-in: " + why);
}

// A fresh private directory (mode 0700) under the first of $TMPDIR and
// /tmp whose path leaves room for one more name within `length`.
fs::path privateRoot(std::size_t length) {
  std::vector<std::string> bases;
  if (const char *tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/')
    bases.emplace_back(tmp);
  bases.emplace_back("/tmp");
  for (const std::string &base : bases) {
    std::string pattern = base + "/sf" + "XXXXXX";
    if (pattern.size() + 2 > length) continue;
    if (mkdtemp(pattern.data()) != nullptr) return pattern;
  }
  noCopy("no temporary directory with a path as short as " + std::to_string(length) + " bytes");
}

// `root` followed by names of padding to exactly `length` bytes.
std::string paddedDirectory(const std::string &root, std::size_t length) {
  std::string directory = root;
  while (directory.size() < length) {
    directory += '/';
    std::size_t name = std::min(PaddingNameLength, length - directory.size());
    // A name of its own for the last byte or two would leave an empty one.
    if (length - directory.size() - name == 1) --name;
    directory.append(name, 'c');
  }
  return directory;
}

bool mayBeLanguageModule(const std::string &name) {
  return name.size() > ModulePrefix.size() + ModuleSuffix.size() &&
         name.starts_with(ModulePrefix) && name.ends_with(ModuleSuffix);
}

// Removes the private directory when it goes out of scope.
struct RemovedAtEnd {
  fs::path root;
  ~RemovedAtEnd() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

}  // namespace

PluginCopy::PluginCopy(const std::string &pluginPath, const ReportDescription &report,
                       std::uint32_t formatId, const std::vector<std::uint8_t> &options) {
  const std::size_t slash = pluginPath.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : pluginPath.substr(0, slash);
  const std::string fileName =
      slash == std::string::npos ? pluginPath : pluginPath.substr(slash + 1);
  const RemovedAtEnd made{privateRoot(directory.size())};
  const std::string copyDirectory = paddedDirectory(made.root.string(), directory.size());
  const std::string copyPath = copyDirectory + "/" + fileName;
  std::error_code error;
  fs::create_directories(copyDirectory, error);
  if (!error) fs::copy_file(pluginPath, copyPath, error);
  if (error) noCopy(error.message());
  const fs::path source = fs::absolute(directory.empty() ? "." : directory);
  for (const fs::directory_entry &entry : fs::directory_iterator(source, error)) {
    const std::string name = entry.path().filename().string();
    if (name != fileName && mayBeLanguageModule(name))
      fs::create_symlink(entry.path(), copyDirectory + "/" + name, error);
    if (error) noCopy(error.message());
  }
  if (error) noCopy(error.message());

  module_ = std::make_unique<PluginModule>(copyPath);
  session_ = std::make_unique<PluginSession>(*module_);
  instance_ = std::make_unique<FormatInstance>(*session_, report, formatId, options.data());
}

}  // namespace sepfmt::host
