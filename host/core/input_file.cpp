/*
 * Opens a file by descriptor, notes its size if it is a regular file, and hands out its bytes
 * block by block until a read returns 0.
 */
#include "host/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/core/host_error.h"

namespace sepfmt::host {

InputFile::InputFile(const std::string &path, const std::string &what) : path_(path), what_(what) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    fail(ErrorKind::Report, "cannot open the " + what + " " + path + ": " + std::strerror(errno));
  struct stat info {};
  if (fstat(fd_, &info) == 0) {
    // The destructor does not run for a constructor that throws, so the descriptor is closed here
    // first.
    if (S_ISDIR(info.st_mode)) {
      close(fd_);
      fd_ = -1;
      fail(ErrorKind::Report, "the " + what + " " + path + ": it is a directory");
    }
    if (S_ISREG(info.st_mode)) size_ = info.st_size;
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

std::size_t InputFile::read(char *to, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, to, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A read interrupted by a signal is no failure: the loop tries it again.
    if (errno != EINTR)
      fail(ErrorKind::Report,
           "cannot read the " + what_ + " " + path_ + ": " + std::strerror(errno));
  }
}

}  // namespace sepfmt::host
