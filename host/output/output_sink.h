// Where the export's bytes go. A sink reports how many bytes it really
// took; after a failure it takes none, and failure() says what went wrong.
#pragma once

#include <cstddef>
#include <optional>

#include "host/core/host_error.h"

namespace sepfmt::host {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // The bytes taken: all of them, or fewer when the sink failed.
  virtual std::size_t write(const char *data, std::size_t size) = 0;
  // Writes out what is buffered. Throws the failure, if any.
  virtual void flush() = 0;
  const std::optional<HostError> &failure() const { return failure_; }
  // Total bytes taken so far.
  unsigned long long bytesTaken() const { return taken_; }

 protected:
  void setFailure(ErrorKind kind, const std::string &message) {
    if (!failure_) failure_.emplace(kind, message);
  }
  std::optional<HostError> failure_;
  unsigned long long taken_ = 0;
};

}  // namespace sepfmt::host
