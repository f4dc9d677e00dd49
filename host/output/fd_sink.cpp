#include "host/output/fd_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/core/thread_signals.h"

namespace sepfmt::host {

FdSink::FdSink(int fd, std::string name, bool startWriteback,
               std::unique_ptr<Compressor> compressor)
    : fd_(fd),
      name_(std::move(name)),
      startWriteback_(startWriteback),
      compressor_(std::move(compressor)) {
  for (std::unique_ptr<char[]> &buffer : buffers_) buffer.reset(new char[BufferSize]);
  setBuffer(buffers_[0].get(), buffers_[0].get() + BufferSize);
  // Every signal goes to the caller; the writer takes its own ones once it
  // runs (writeBlocks).
  const SignalsHeldForNewThreads held;
  try {
    writer_ = std::thread(&FdSink::writeBlocks, this);
  } catch (const std::system_error &) {
    // No thread to be had: the caller writes each buffer itself.
  }
}

FdSink::~FdSink() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  writer_.join();
}

std::optional<std::string> FdSink::writeBlock(const char *data, std::size_t size, bool last) {
  if (!compressor_) return writeOut(data, size);
  if (std::optional<std::string> failure = compressor_->compress({data, size}, last, compressed_))
    return "cannot compress the output to " + name_ + ": " + *failure;
  return writeOut(compressed_.data(), compressed_.size());
}

std::optional<std::string> FdSink::writeOut(const char *data, std::size_t size) {
  return writeOut(Bytes{data, size}, Bytes{nullptr, 0});
}

std::optional<std::string> FdSink::writeOut(Bytes first, Bytes second) {
  std::array<iovec, 2> vector{iovec{const_cast<char *>(first.data), first.size},
                              iovec{const_cast<char *>(second.data), second.size}};
  iovec *next = vector.data();
  int count = static_cast<int>(vector.size());
  for (;;) {
    while (count > 0 && next->iov_len == 0) {
      ++next;
      --count;
    }
    if (count == 0) break;
    const ssize_t written = ::writev(fd_, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return "cannot write to " + name_ + ": " + std::strerror(errno);
    }
    written_ += static_cast<unsigned long long>(written);
    for (auto left = static_cast<std::size_t>(written); left > 0;) {
      const std::size_t part = std::min(left, next->iov_len);
      next->iov_base = static_cast<char *>(next->iov_base) + part;
      next->iov_len -= part;
      left -= part;
      if (next->iov_len == 0) {
        ++next;
        --count;
      }
    }
  }
  if (startWriteback_ && written_ - writebackOffset_ >= WritebackStep) requestWriteback();
  return std::nullopt;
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

void FdSink::writeBlocks() {
  // The writer takes only the signals its own writes raise (a closed pipe,
  // a file past its size limit), which end the process as they would on
  // the caller's thread; every other one goes to the caller.
  takeSignalsOnThisThread({SIGPIPE, SIGXFSZ});
  std::unique_lock lock(mutex_);
  for (;;) {
    if (block_ == nullptr) {
      if (stopping_) return;
      writerWaits_ = true;
      work_.wait(lock, [this] { return block_ != nullptr || stopping_; });
      writerWaits_ = false;
      continue;
    }
    const char *const data = block_;
    const std::size_t size = blockSize_;
    const bool last = blockIsLast_;
    // After a failed write nothing more is written, as on the caller's
    // thread, where the export stops at it.
    const bool failed = writeFailure_.has_value();
    lock.unlock();
    std::optional<std::string> failure = failed ? std::nullopt : writeBlock(data, size, last);
    lock.lock();
    if (failure) writeFailure_ = std::move(failure);
    block_ = nullptr;
    if (callerWaits_) done_.notify_one();
  }
}

bool FdSink::writerIdle(std::unique_lock<std::mutex> &lock) {
  if (block_ != nullptr) {
    callerWaits_ = true;
    done_.wait(lock, [this] { return block_ == nullptr; });
    callerWaits_ = false;
  }
  return !writeFailure_;
}

bool FdSink::handOver(bool last) {
  char *const buffer = buffers_[filling_].get();
  const auto used = static_cast<std::size_t>(bufferNext() - buffer);
  if (!writer_.joinable()) {
    if (std::optional<std::string> failure = writeBlock(buffer, used, last)) {
      setFailure(ErrorKind::Output, *failure);
      return false;
    }
    setBuffer(buffer, buffer + BufferSize);
    return true;
  }
  std::unique_lock lock(mutex_);
  if (!writerIdle(lock)) {
    const std::string failure = *writeFailure_;
    lock.unlock();
    setFailure(ErrorKind::Output, failure);
    return false;
  }
  block_ = buffer;
  blockSize_ = used;
  blockIsLast_ = last;
  const bool wake = writerWaits_;
  lock.unlock();
  if (wake) work_.notify_one();
  filling_ = 1 - filling_;
  setBuffer(buffers_[filling_].get(), buffers_[filling_].get() + BufferSize);
  return true;
}

std::size_t FdSink::take(const char *data, std::size_t size) {
  if (failure_) return 0;
  if (streamEnded_ && size > 0) {
    setFailure(ErrorKind::Output, "the compressed output to " + name_ + " has already ended");
    return 0;
  }
  if (size >= 2 * BufferSize) return takeBlocks(data, size);
  // The bytes fill the buffer, which goes out, as often as they need.
  std::size_t left = size;
  for (;;) {
    char *const start = buffers_[filling_].get();
    const auto room = static_cast<std::size_t>(start + BufferSize - bufferNext());
    const std::size_t part = std::min(room, left);
    std::memcpy(bufferNext(), data, part);
    setBuffer(bufferNext() + part, start + BufferSize);
    data += part;
    left -= part;
    if (left == 0) break;
    if (!handOver()) return 0;
  }
  taken_ += size;
  return size;
}

bool FdSink::writerDone() {
  if (!writer_.joinable()) return true;
  std::unique_lock lock(mutex_);
  if (writerIdle(lock)) return true;
  const std::string failure = *writeFailure_;
  lock.unlock();
  setFailure(ErrorKind::Output, failure);
  return false;
}

std::size_t FdSink::writeWhole(const char *data, std::size_t size) {
  if (compressor_ || failure_ || size < BufferSize) return write(data, size);
  if (!writerDone()) return 0;
  // What the buffers would write: the buffered bytes and the block up to
  // the last whole buffer, in one call from where they lie; the rest is
  // buffered, so that a failure later leaves the same bytes written.
  char *const start = buffers_[filling_].get();
  const auto buffered = static_cast<std::size_t>(bufferNext() - start);
  const std::size_t whole = (buffered + size) / BufferSize * BufferSize;
  const std::size_t now = whole - buffered;
  if (std::optional<std::string> failure = writeOut(Bytes{start, buffered}, Bytes{data, now})) {
    setFailure(ErrorKind::Output, *failure);
    return 0;
  }
  std::memcpy(start, data + now, size - now);
  setBuffer(start + (size - now), start + BufferSize);
  taken_ += size;
  return size;
}

std::size_t FdSink::takeBlocks(const char *data, std::size_t size) {
  // The buffer being filled is filled up and goes out, as in take().
  char *const start = buffers_[filling_].get();
  const auto room = static_cast<std::size_t>(start + BufferSize - bufferNext());
  std::memcpy(bufferNext(), data, room);
  setBuffer(start + BufferSize, start + BufferSize);
  if (!handOver()) return 0;
  data += room;
  std::size_t left = size - room;
  // Then whole buffers' worth straight from the caller's bytes, once the
  // writer has written what came before them; the rest is buffered.
  const std::size_t whole = left - left % BufferSize;
  if (!writerDone()) return 0;
  // Compressed a buffer's worth at a time, as the writer compresses them.
  const std::size_t step = compressor_ ? BufferSize : std::max<std::size_t>(whole, 1);
  for (std::size_t done = 0; done < whole; done += step) {
    if (std::optional<std::string> failure = writeBlock(data + done, step, false)) {
      setFailure(ErrorKind::Output, *failure);
      return 0;
    }
  }
  data += whole;
  left -= whole;
  char *const next = buffers_[filling_].get();
  std::memcpy(next, data, left);
  setBuffer(next + left, next + BufferSize);
  taken_ += size;
  return size;
}

void FdSink::checkWrites() {
  if (!failure_) writerDone();
  if (failure_) throw *failure_;
}

void FdSink::flush() {
  if (!failure_ && compressor_ && !streamEnded_) {
    // The stream's end goes with the last buffer, empty or not.
    handOver(true);
    streamEnded_ = true;
    setBuffer(bufferNext(), bufferNext());  // every later byte goes to take(), which refuses it
  } else if (!failure_ && bufferNext() != buffers_[filling_].get()) {
    handOver();
  }
  checkWrites();
}

}  // namespace sepfmt::host
