#include "host/output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/output/same_file.h"
#include "host/output/signal_cleanup.h"

namespace sepfmt::host {

namespace {

[[noreturn]] void outputError(const std::string &what, const std::string &path) {
  fail(ErrorKind::Output, what + " " + path + ": " + std::strerror(errno));
}

// The temporary file's name beside `target`: "." + the target's name +
// ".XXXXXX", the name cut so that the whole stays within the longest name
// a folder holds, so that every name the target may have works.
std::string temporaryPattern(const std::filesystem::path &dir, const std::string &targetName) {
  constexpr std::string_view Prefix = ".";
  constexpr std::string_view Suffix = ".XXXXXX";  // mkostemp's six letters
  constexpr std::size_t Room = NAME_MAX - Prefix.size() - Suffix.size();
  const std::string kept = targetName.substr(0, Room);
  return (dir / (std::string(Prefix) + kept + std::string(Suffix))).string();
}

}  // namespace

OutputTarget::OutputTarget(const std::string &path, Compression compression) : path_(path) {
  // Started before anything is opened, so that a compressor that cannot
  // start leaves nothing behind.
  std::unique_ptr<Compressor> compressor = makeCompressor(compression);
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    name_ = "standard output";
    sink_ = std::make_unique<FdSink>(fd_, name_, false, std::move(compressor));
    return;
  }
  name_ = path;
  ownsFd_ = true;
  // Through a symbolic link, the file it names is replaced, the link kept.
  const std::filesystem::path target = followLinks(path);
  struct stat linkInfo {};
  if (lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    // A loop, or links deeper than the kernel follows: nothing to replace.
    errno = ELOOP;
    outputError("cannot write the output", path);
  }
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode))
    fail(ErrorKind::Output, "the output " + path + ": it is a directory");
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a pipe: there is nothing to rename, the bytes go straight in.
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) outputError("cannot open the output", path);
    sink_ = std::make_unique<FdSink>(fd_, name_, false, std::move(compressor));
    return;
  }
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::string pattern = temporaryPattern(dir, target.filename().string());
  {
    const CleanupSignalsBlocked blocked;
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      temporaryPath_ = pattern;
      registerTemporaryFile(temporaryPath_.c_str());
    }
  }
  if (fd_ < 0) {
    if (errno == ENOENT) outputError("cannot create the output file", path);
    outputError("cannot create the temporary file in " + dir.string() +
                    " that the export is written to before it replaces",
                path);
  }
  renamedTo_ = target.string();
  // The file that is replaced keeps its mode (and, where allowed, its
  // owner); a new one gets the usual mode, as mkstemp makes it private.
  if (exists) {
    // Owner and group where this process may set them, else the group
    // alone; failing both, the file is the user's own, with the mode kept.
    const bool owned = fchown(fd_, info.st_uid, info.st_gid) == 0 ||
                       fchown(fd_, static_cast<uid_t>(-1), info.st_gid) == 0;
    static_cast<void>(owned);
    fchmod(fd_, info.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  sink_ = std::make_unique<FdSink>(fd_, name_, true, std::move(compressor));
}

OutputTarget::~OutputTarget() {
  sink_.reset();  // its writer is done with the descriptor before it closes
  if (ownsFd_ && fd_ >= 0) close(fd_);
  if (!committed_ && !temporaryPath_.empty()) {
    unlink(temporaryPath_.c_str());
    releaseTemporaryFile(temporaryPath_.c_str());
  }
}

void OutputTarget::commit() {
  sink_->flush();
  if (!temporaryPath_.empty()) {
    if (fsync(fd_) != 0) outputError("cannot write the output file", path_);
    if (close(fd_) != 0) {
      fd_ = -1;
      outputError("cannot write the output file", path_);
    }
    fd_ = -1;
    if (rename(temporaryPath_.c_str(), renamedTo_.c_str()) != 0)
      outputError("cannot move the output into place at", path_);
    releaseTemporaryFile(temporaryPath_.c_str());
  }
  committed_ = true;
}

}  // namespace sepfmt::host
