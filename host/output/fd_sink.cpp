#include "host/output/fd_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sepfmt::host {

FdSink::FdSink(int fd, std::string name, bool startWriteback)
    : fd_(fd),
      name_(std::move(name)),
      startWriteback_(startWriteback),
      buffer_(new char[BufferSize]) {
  setBuffer(buffer_.get(), buffer_.get() + BufferSize);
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
    written_ += static_cast<unsigned long long>(written);
  }
  if (startWriteback_ && written_ - writebackOffset_ >= WritebackStep) requestWriteback();
  return true;
}

void FdSink::requestWriteback() {
#ifdef __linux__
  // Only a request: the pages go to the disk while the export goes on. A
  // file system that cannot take it loses nothing; the sync still comes.
  sync_file_range(fd_, static_cast<off_t>(writebackOffset_),
                  static_cast<off_t>(written_ - writebackOffset_), SYNC_FILE_RANGE_WRITE);
#endif
  writebackOffset_ = written_;
}

std::size_t FdSink::take(const char *data, std::size_t size) {
  if (failure_) return 0;
  auto used = static_cast<std::size_t>(bufferNext() - buffer_.get());
  if (used + size > BufferSize) {
    const bool ok = writeOut(buffer_.get(), used);
    used = 0;
    if (!ok) return 0;
  }
  if (size >= BufferSize) {
    if (!writeOut(data, size)) return 0;
  } else {
    std::memcpy(buffer_.get() + used, data, size);
    used += size;
  }
  setBuffer(buffer_.get() + used, buffer_.get() + BufferSize);
  taken_ += size;
  return size;
}

void FdSink::flush() {
  const auto used = static_cast<std::size_t>(bufferNext() - buffer_.get());
  if (!failure_ && used != 0) writeOut(buffer_.get(), used);
  if (!failure_) setBuffer(buffer_.get(), buffer_.get() + BufferSize);
  if (failure_) throw *failure_;
}

}  // namespace sepfmt::host
