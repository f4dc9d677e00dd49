#include "host/output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sepfmt::host {

namespace {

[[noreturn]] void outputError(const std::string &what, const std::string &path) {
  fail(ErrorKind::Output, what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

OutputTarget::OutputTarget(const std::string &path) : path_(path) {
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    name_ = "standard output";
  } else {
    name_ = path;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) fail(ErrorKind::Output, "the output " + path + " is a directory");
      // A device or a pipe: there is nothing to rename, the bytes go straight in.
      fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) outputError("cannot open the output", path);
    } else {
      const std::filesystem::path target(path);
      const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
      std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
      fd_ = mkostemp(pattern.data(), O_CLOEXEC);
      if (fd_ < 0) outputError("cannot create the output file", path);
      temporaryPath_ = pattern;
      // mkstemp makes the file private; an export gets the usual mode.
      const mode_t mask = umask(0);
      umask(mask);
      fchmod(fd_, 0666 & ~mask);
    }
    ownsFd_ = true;
  }
  sink_ = std::make_unique<FdSink>(fd_, name_, !temporaryPath_.empty());
}

OutputTarget::~OutputTarget() {
  if (ownsFd_ && fd_ >= 0) close(fd_);
  if (!committed_ && !temporaryPath_.empty()) unlink(temporaryPath_.c_str());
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
    if (rename(temporaryPath_.c_str(), path_.c_str()) != 0)
      outputError("cannot move the output into place at", path_);
  }
  committed_ = true;
}

}  // namespace sepfmt::host
