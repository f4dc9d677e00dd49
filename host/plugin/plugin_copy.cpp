#include "host/plugin/plugin_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/core/host_error.h"
#include "host/output/signal_cleanup.h"

namespace sepfmt::host {

namespace {

// The longest directory name the padding uses; below every file system's limit.
constexpr std::size_t PaddingNameLength = 200;
// Modules beside the plug-in that it may load as its language module.
constexpr std::string_view ModulePrefix = "sepfmt";
constexpr std::string_view ModuleSuffix = ".so";
// The private directory under a temporary folder, as mkdtemp takes it.
constexpr std::string_view RootName = "/sfXXXXXX";
constexpr std::size_t RandomPart = 6;
// Bytes copied at a time.
constexpr std::size_t CopyBlock = 16 * 1024;

[[noreturn]] void noCopy(const std::string &why) {
  fail(ErrorKind::Plugin, "cannot make a private copy of the plug-in: " + why);
}

bool mayBeLanguageModule(const std::string &name) {
  return name.size() > ModulePrefix.size() + ModuleSuffix.size() &&
         name.starts_with(ModulePrefix) && name.ends_with(ModuleSuffix);
}

// The language modules beside the plug-in, by name.
std::vector<std::string> languageModules(const std::string &directory,
                                         const std::string &fileName) {
  std::vector<std::string> names;
  DIR *folder = opendir(directory.c_str());
  if (folder == nullptr) noCopy(directory + ": " + std::strerror(errno));
  while (const dirent *entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != fileName && mayBeLanguageModule(name)) names.push_back(name);
  }
  closedir(folder);
  return names;
}

// The first of $TMPDIR and /tmp come first.
std::vector<std::string> temporaryBases() {
  std::vector<std::string> bases;
  if (const char *tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/')
    bases.emplace_back(tmp);
  bases.emplace_back("/tmp");
  return bases;
}

// Copies the file with plain system calls; 0 or the errno.
int copyFile(const char *from, const char *to) {
  const int source = open(from, O_RDONLY | O_CLOEXEC);
  if (source < 0) return errno;
  const int target = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (target < 0) {
    const int error = errno;
    close(source);
    return error;
  }
  int error = 0;
  char block[CopyBlock];
  for (;;) {
    const ssize_t got = read(source, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    for (ssize_t put = 0; put < got && error == 0;) {
      const ssize_t wrote = write(target, block + put, static_cast<std::size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) error = wrote < 0 ? errno : ENOSPC;
      if (wrote > 0) put += wrote;
    }
    if (error != 0) break;
  }
  if (close(target) != 0 && error == 0) error = errno;
  close(source);
  return error;
}

// The files and folders of one copy, every name made before the first of
// them is: base/sfXXXXXX, folders of padding below it to the length of the
// plug-in's own folder, the copy of the plug-in and links to the language
// modules in the last. They are listed as the signal cleanup takes them,
// and registered with it while they may exist.
class CopyFiles {
 public:
  CopyFiles(const std::string &base, std::size_t length, const std::string &fileName,
            const std::vector<std::string> &links, const std::string &sourceDirectory) {
    const std::string root = base + std::string(RootName);
    randomAt_ = root.size() - RandomPart;
    std::vector<std::string> folders;
    std::string folder = root;
    while (folder.size() < length) {
      folder += '/';
      std::size_t name = std::min(PaddingNameLength, length - folder.size());
      // A name of its own for the last byte or two would leave an empty one.
      if (length - folder.size() - name == 1) --name;
      folder.append(name, 'c');
      folders.push_back(folder);
    }
    copyPath_ = add('f', folder + "/" + fileName);
    for (const std::string &link : links) {
      linkFrom_.push_back(add('f', folder + "/" + link));
      linkTo_.push_back(sourceDirectory + "/" + link);
    }
    for (auto deepest = folders.rbegin(); deepest != folders.rend(); ++deepest)
      folders_.insert(folders_.begin(), add('d', *deepest));
    root_ = add('d', root);
    names_.push_back('\0');
    paths_ = std::make_unique<char[]>(names_.size());
    std::memcpy(paths_.get(), names_.data(), names_.size());
    registered_ = registerTemporaryTree(paths_.get());
  }
  // Removes what was made; nothing thrown. While a signal is being handled
  // the handler may be reading the list: it is left to the handler, and
  // kept, as the process is ending.
  ~CopyFiles() {
    if (!registered_) return;
    const TemporaryPathStep step;
    if (!step.mayProceed()) {
      static_cast<void>(paths_.release());
      return;
    }
    removeTemporaryTree(paths_.get());
    releaseTemporaryTree(paths_.get());
  }
  CopyFiles(const CopyFiles &) = delete;
  CopyFiles &operator=(const CopyFiles &) = delete;

  bool registered() const { return registered_; }
  // The private directory; 0 or the errno (the next temporary folder may
  // serve).
  int makeRoot() {
    const TemporaryPathStep step;
    if (!step.mayProceed()) return EINTR;
    if (mkdtemp(path(root_)) == nullptr) return errno;
    // Every other name starts with the root's.
    const char *random = path(root_) + randomAt_;
    for (const std::size_t entry : entries_)
      if (entry != root_) std::memcpy(path(entry) + randomAt_, random, RandomPart);
    return 0;
  }
  // The rest, one step each; 0 or the errno.
  int makeRest(const char *pluginPath) {
    for (const std::size_t folder : folders_) {
      const TemporaryPathStep step;
      if (!step.mayProceed()) return EINTR;
      if (mkdir(path(folder), 0700) != 0) return errno;
    }
    {
      const TemporaryPathStep step;
      if (!step.mayProceed()) return EINTR;
      if (const int error = copyFile(pluginPath, path(copyPath_)); error != 0) return error;
    }
    for (std::size_t i = 0; i < linkFrom_.size(); ++i) {
      const TemporaryPathStep step;
      if (!step.mayProceed()) return EINTR;
      if (symlink(linkTo_[i].c_str(), path(linkFrom_[i])) != 0) return errno;
    }
    return 0;
  }
  std::string copyPath() { return path(copyPath_); }

 private:
  // Appends an entry to `names_`; its offset.
  std::size_t add(char kind, const std::string &name) {
    const std::size_t at = names_.size();
    names_ += kind;
    names_ += name;
    names_ += '\0';
    entries_.push_back(at);
    return at;
  }
  char *path(std::size_t entry) { return paths_.get() + entry + 1; }

  std::string names_;              // the list while it is made
  std::unique_ptr<char[]> paths_;  // the list as the signal cleanup takes it
  std::vector<std::size_t> entries_;
  std::size_t randomAt_ = 0;  // where mkdtemp's random part is in each name
  std::size_t root_ = 0;
  std::vector<std::size_t> folders_;  // the padding, outermost first
  std::size_t copyPath_ = 0;
  std::vector<std::size_t> linkFrom_;
  std::vector<std::string> linkTo_;
  bool registered_ = false;
};

}  // namespace

PluginCopy::PluginCopy(const std::string &pluginPath, const ReportDescription &report,
                       std::uint32_t formatId, const std::vector<std::uint8_t> &options) {
  const std::size_t slash = pluginPath.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : pluginPath.substr(0, slash);
  const std::string fileName =
      slash == std::string::npos ? pluginPath : pluginPath.substr(slash + 1);
  std::string source = directory.empty() ? "." : directory;
  if (source.front() != '/') {
    char *current = getcwd(nullptr, 0);
    if (current == nullptr) noCopy(std::string("the current folder: ") + std::strerror(errno));
    source = std::string(current) + "/" + source;
    std::free(current);
  }
  const std::vector<std::string> links = languageModules(source, fileName);

  // The copy's folder has the length of the plug-in's own, with room for
  // one name of padding at least.
  std::unique_ptr<CopyFiles> files;
  int error = 0;
  for (const std::string &base : temporaryBases()) {
    if (base.size() + RootName.size() + 2 > directory.size()) continue;
    files = std::make_unique<CopyFiles>(base, directory.size(), fileName, links, source);
    if (!files->registered()) noCopy("too many copies are being made at once");
    error = files->makeRoot();
    if (error == 0) break;
    files.reset();
  }
  if (!files) {
    if (error != 0) noCopy(std::string("no temporary folder: ") + std::strerror(error));
    noCopy("no temporary directory with a path as short as " + std::to_string(directory.size()) +
           " bytes");
  }
  error = files->makeRest(pluginPath.c_str());
  if (error != 0) noCopy(std::strerror(error));

  module_ = std::make_unique<PluginModule>(files->copyPath());
  session_ = std::make_unique<PluginSession>(*module_);
  instance_ = std::make_unique<FormatInstance>(*session_, report, formatId, options.data());
  // The loaded copy needs its files no more: they go with `files`.
}

}  // namespace sepfmt::host
