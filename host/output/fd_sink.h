// A buffered sink over a file descriptor (a file or standard output). A
// thread of its own writes each full buffer while the export fills the
// other one, so the export's thread makes no write call of its own; the
// descriptor gets the same bytes in the same order as if it did, and a
// failed write stops the writing there and fails the sink at the next
// buffer it is handed (or at flush()).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
  // Waits for the buffer being written, if any: after it, nothing more is
  // written to the descriptor.
  ~FdSink() override;
  FdSink(const FdSink &) = delete;
  FdSink &operator=(const FdSink &) = delete;

  // Writes out what is buffered and waits until it is written.
  void flush() override;
  // Waits for the buffers handed to the writer so far (not the one being
  // filled); throws the failure of a write that failed.
  void checkWrites();

 private:
  std::size_t take(const char *data, std::size_t size) override;
  // The buffer filled so far goes to be written, and the other one is
  // filled next. False when a write has failed.
  bool handOver();
  // Writes the bytes whole; the failure's message when a write fails.
  std::optional<std::string> writeOut(const char *data, std::size_t size);
  void requestWriteback();
  void writeBlocks();  // the writer thread
  // Waits until the writer has no block left; false when a write failed.
  bool writerIdle(std::unique_lock<std::mutex> &lock);

  int fd_;
  std::string name_;
  bool startWriteback_;
  unsigned long long written_ = 0;          // bytes written to the file
  unsigned long long writebackOffset_ = 0;  // where the next writeback request starts
  std::unique_ptr<char[]> buffers_[2];
  int filling_ = 0;  // the buffer that write() fills

  std::mutex mutex_;
  std::condition_variable work_;  // a block to write, or stop, for the writer
  std::condition_variable done_;  // the block is written, for the caller
  const char *block_ = nullptr;   // handed over and not yet written
  std::size_t blockSize_ = 0;
  bool writerWaits_ = false;
  bool callerWaits_ = false;
  bool stopping_ = false;
  std::optional<std::string> writeFailure_;  // the first failed write's message
  std::thread writer_;                       // none: the caller writes
};

}  // namespace sepfmt::host
