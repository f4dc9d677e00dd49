// A buffered sink over a file descriptor (a file or standard output).
#pragma once

#include <memory>
#include <string>

#include "host/output/output_sink.h"

namespace sepfmt::host {

class FdSink : public OutputSink {
 public:
  static constexpr std::size_t BufferSize = 64 * 1024;

  // How many bytes are written between two requests to start writing them
  // to the disk (for a file that is synced at the end).
  static constexpr std::size_t WritebackStep = 8 * 1024 * 1024;

  // `name` says where the bytes go, for messages ("standard output").
  // `startWriteback`: the file is synced when the export ends, so the disk
  // is asked to write what the sink took every WritebackStep bytes, and the
  // sync at the end finds little left to wait for.
  FdSink(int fd, std::string name, bool startWriteback = false);
  ~FdSink() override = default;

  void flush() override;

 private:
  std::size_t take(const char *data, std::size_t size) override;
  bool writeOut(const char *data, std::size_t size);

  void requestWriteback();

  int fd_;
  std::string name_;
  bool startWriteback_;
  unsigned long long written_ = 0;          // bytes written to the file
  unsigned long long writebackOffset_ = 0;  // where the next writeback request starts
  std::unique_ptr<char[]> buffer_;
};

}  // namespace sepfmt::host
