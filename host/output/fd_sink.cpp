#include "host/output/fd_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sepfmt::host {

FdSink::FdSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  buffer_.reserve(BufferSize);
}

bool FdSink::writeOut(const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      setFailure(ErrorKind::Output, "cannot write to " + name_ + ": " + std::strerror(errno));
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::size_t FdSink::write(const char *data, std::size_t size) {
  if (failure_) return 0;
  if (buffer_.size() + size > BufferSize) {
    const bool ok = writeOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!ok) return 0;
  }
  if (size >= BufferSize) {
    if (!writeOut(data, size)) return 0;
  } else {
    buffer_.insert(buffer_.end(), data, data + size);
  }
  taken_ += size;
  return size;
}

void FdSink::flush() {
  if (!failure_ && !buffer_.empty()) writeOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (failure_) throw *failure_;
}

}  // namespace sepfmt::host
