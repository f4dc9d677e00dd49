// The destination of an export: standard output, a device or pipe written
// directly, or a regular file written to a temporary file beside it and
// renamed into place only when the export succeeded. A failed export never
// leaves a partial file under the target's name, nor the temporary file
// (also not when a signal ends the process). A file that is replaced keeps
// its mode; a symbolic link stays, and the file it names is replaced (a
// link that loops is refused). The bytes can be written compressed, by the
// sink's writer thread.
#pragma once

#include <memory>
#include <string>

#include "host/output/compression.h"
#include "host/output/fd_sink.h"

namespace sepfmt::host {

class OutputTarget {
 public:
  // "-" is standard output. Throws HostError(ErrorKind::Output) when the
  // destination cannot be opened or created, or the compressor cannot start.
  explicit OutputTarget(const std::string &path, Compression compression = Compression::None);
  ~OutputTarget();  // removes the temporary file unless committed
  OutputTarget(const OutputTarget &) = delete;
  OutputTarget &operator=(const OutputTarget &) = delete;

  OutputSink &sink() { return *sink_; }
  // Waits for the output handed to the sink's writer so far and throws the
  // failure of a write that failed.
  void checkWrites() { sink_->checkWrites(); }
  // Flushes and, for a file, moves it into place. Throws on failure.
  void commit();
  const std::string &name() const { return name_; }

 private:
  std::string path_;
  std::string name_;
  std::string temporaryPath_;  // empty unless writing through a temporary file
  std::string renamedTo_;      // the file the temporary one replaces
  int fd_ = -1;
  bool ownsFd_ = false;
  bool committed_ = false;
  std::unique_ptr<FdSink> sink_;
};

}  // namespace sepfmt::host
