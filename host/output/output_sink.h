// Where the export's bytes go. A sink reports how many bytes it really
// took; after a failure it takes none, and failure() says what went wrong.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>

#include "host/core/host_error.h"
#include "host/core/short_copy.h"

namespace sepfmt::host {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // The bytes taken: all of them, or fewer when the sink failed. Bytes that
  // fit the sink's buffer are copied there at once; the rest go to take().
  std::size_t write(const char *data, std::size_t size) {
    if (!fitsBuffer(size)) return take(data, size);
    putInBuffer(data, size);
    return size;
  }
  // The parts of write(), for a caller that keeps its own usual path short:
  // whether `size` bytes go straight into the buffer, and putting them there.
  bool fitsBuffer(std::size_t size) const {
    return size < static_cast<std::size_t>(bufferEnd_ - bufferNext_);
  }
  // The buffer's bookkeeping is done before the copy, so that nothing but
  // the bytes is left to do after it.
  void putInBuffer(const char *data, std::size_t size) {
    char *const to = bufferNext_;
    bufferNext_ += size;
    taken_ += size;
    putBytes(to, data, size);
  }
  // write() for a large block the caller keeps until the call returns (a
  // parallel export's range): a sink that can writes it from there, with
  // no copy into its buffer. The same bytes, in the same order.
  virtual std::size_t writeWhole(const char *data, std::size_t size) { return write(data, size); }
  // Writes out what is buffered. Throws the failure, if any.
  virtual void flush() = 0;
  const std::optional<HostError> &failure() const { return failure_; }
  // Total bytes taken so far.
  unsigned long long bytesTaken() const { return taken_; }

 protected:
  // What write() does with bytes that do not fit the buffer (all of them
  // for a sink without one).
  virtual std::size_t take(const char *data, std::size_t size) = 0;
  // The free part of the sink's buffer, which write() fills; none after a
  // failure.
  void setBuffer(char *next, char *end) {
    bufferNext_ = next;
    bufferEnd_ = end;
  }
  char *bufferNext() const { return bufferNext_; }
  void setFailure(ErrorKind kind, const std::string &message) {
    if (!failure_) failure_.emplace(kind, message);
    bufferEnd_ = bufferNext_;
  }
  std::optional<HostError> failure_;
  unsigned long long taken_ = 0;

 private:
  char *bufferNext_ = nullptr;
  char *bufferEnd_ = nullptr;
};

}  // namespace sepfmt::host
