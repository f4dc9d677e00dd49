// A buffered sink over a file descriptor (a file or standard output).
#pragma once

#include <memory>
#include <string>

#include "host/output/output_sink.h"

namespace sepfmt::host {

class FdSink : public OutputSink {
 public:
  static constexpr std::size_t BufferSize = 64 * 1024;

  // `name` says where the bytes go, for messages ("standard output").
  FdSink(int fd, std::string name);
  ~FdSink() override = default;

  void flush() override;

 private:
  std::size_t take(const char *data, std::size_t size) override;
  bool writeOut(const char *data, std::size_t size);

  int fd_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace sepfmt::host
