// A buffered sink over a file descriptor (a file or standard output). A
// thread of its own writes each full buffer while the export fills the
// other one, so the export's thread makes no write call of its own (but
// for a large block: its whole buffers' worth are written by the caller,
// without a copy, once the writer has written what came before them; and
// a block handed over whole, a parallel export's range, goes out from the
// caller's bytes entirely); the
// descriptor gets the same bytes in the same order as if it did, and a
// failed write stops the writing there and fails the sink at the next
// buffer it is handed (or at flush()). With a compressor, the writer
// compresses each buffer before it writes it, and flush() ends the
// compressed stream; a compressor's failure fails the sink as a failed
// write does.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/output/compressor.h"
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
  // `compressor`: the bytes are written compressed by it.
  FdSink(int fd, std::string name, bool startWriteback = false,
         std::unique_ptr<Compressor> compressor = nullptr);
  // Waits for the buffer being written, if any: after it, nothing more is
  // written to the descriptor.
  ~FdSink() override;
  FdSink(const FdSink &) = delete;
  FdSink &operator=(const FdSink &) = delete;

  // Writes out what is buffered and waits until it is written. A
  // compressed stream ends here: a later flush() does nothing more, and the
  // sink takes no byte after it.
  void flush() override;
  // Without a compressor: once the writer has written what came before,
  // the buffered bytes and then the block are written by the caller.
  std::size_t writeWhole(const char *data, std::size_t size) override;
  // Waits for the buffers handed to the writer so far (not the one being
  // filled); throws the failure of a write that failed.
  void checkWrites();

 private:
  std::size_t take(const char *data, std::size_t size) override;
  // take() for a block of two buffers or more. What reaches the descriptor
  // is what take() would write: the same bytes, buffer by buffer.
  std::size_t takeBlocks(const char *data, std::size_t size);
  // The buffer filled so far goes to be written, and the other one is
  // filled next; `last` ends the compressed stream with it. False when a
  // write has failed.
  bool handOver(bool last = false);
  // Writes a buffer, compressed when the sink compresses; the failure's
  // message when the compressor or a write fails.
  std::optional<std::string> writeBlock(const char *data, std::size_t size, bool last);
  // Writes the bytes whole; the failure's message when a write fails.
  std::optional<std::string> writeOut(const char *data, std::size_t size);
  struct Bytes {
    const char *data;
    std::size_t size;
  };
  // Writes both parts whole, the first first, in as few calls as the
  // descriptor takes them.
  std::optional<std::string> writeOut(Bytes first, Bytes second);
  void requestWriteback();
  void writeBlocks();  // the writer thread
  // Waits until the writer has no block left; false when a write failed.
  bool writerIdle(std::unique_lock<std::mutex> &lock);
  // writerIdle() for a caller that writes itself next, if there is a
  // writer; a failed write fails the sink.
  bool writerDone();

  int fd_;
  std::string name_;
  bool startWriteback_;
  unsigned long long written_ = 0;          // bytes written to the file
  unsigned long long writebackOffset_ = 0;  // where the next writeback request starts
  std::unique_ptr<Compressor> compressor_;
  std::vector<char> compressed_;  // the writer's: a block's compressed bytes
  bool streamEnded_ = false;      // the compressed stream has its end
  std::unique_ptr<char[]> buffers_[2];
  int filling_ = 0;  // the buffer that write() fills

  std::mutex mutex_;
  std::condition_variable work_;  // a block to write, or stop, for the writer
  std::condition_variable done_;  // the block is written, for the caller
  const char *block_ = nullptr;   // handed over and not yet written
  std::size_t blockSize_ = 0;
  bool blockIsLast_ = false;
  bool writerWaits_ = false;
  bool callerWaits_ = false;
  bool stopping_ = false;
  std::optional<std::string> writeFailure_;  // the first failed write's message
  std::thread writer_;                       // none: the caller writes
};

}  // namespace sepfmt::host
