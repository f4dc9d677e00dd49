#include "host/plugin/profile_snapshot.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sepfmt::host {

namespace {

constexpr const char *ProfileVariable = "SEPFMT_PROFILE";
// The plug-in reads the first 64 KiB of its profile and looks at the byte
// after them (a line cut there is left out): the snapshot holds as much.
constexpr std::size_t BytesCopied = 64 * 1024 + 1;

// The first BytesCopied bytes of the file, or none when it is no regular
// file or cannot be read: the plug-in then sees no keys either.
std::vector<char> profileBytes(const char *path) {
  std::vector<char> bytes;
  const int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) return bytes;
  struct stat status {};
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
    bytes.resize(BytesCopied);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = read(file, bytes.data() + filled, bytes.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got < 0) filled = 0;
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
  }
  close(file);
  return bytes;
}

bool writeAll(int descriptor, const std::vector<char> &bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    written += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

ProfileSnapshot::ProfileSnapshot() noexcept {
  try {
    const char *named = std::getenv(ProfileVariable);
    if (named == nullptr || *named == '\0') {
      why_ = "no profile is named";
      return;
    }
    const std::vector<char> bytes = profileBytes(named);
    descriptor_ = memfd_create("sepfmt-profile", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor_ < 0) {
      why_ = std::string("no memory file: ") + std::strerror(errno);
      return;
    }
    if (!writeAll(descriptor_, bytes) ||
        fcntl(descriptor_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
            0) {
      why_ = std::string("the memory file: ") + std::strerror(errno);
      return;
    }
    // The plug-in opens its profile by name: the descriptor's name in /proc.
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor_);
    struct stat byName {};
    struct stat byDescriptor {};
    if (stat(path.c_str(), &byName) != 0 || fstat(descriptor_, &byDescriptor) != 0 ||
        byName.st_ino != byDescriptor.st_ino || byName.st_dev != byDescriptor.st_dev) {
      why_ = "/proc/self/fd does not name the memory file";
      return;
    }
    profile_ = named;
    if (setenv(ProfileVariable, path.c_str(), 1) != 0) {
      profile_.reset();
      why_ = std::string("the environment: ") + std::strerror(errno);
      return;
    }
    path_ = path;
    taken_ = true;
  } catch (...) {
    why_ = "out of memory";
  }
}

ProfileSnapshot::~ProfileSnapshot() {
  if (profile_) setenv(ProfileVariable, profile_->c_str(), 1);
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace sepfmt::host
