// The Zstandard format (RFC 8878) through libzstd, at level 1 (as
// `zstd -1`), with the frame's content checksum that the zstd command
// writes too, compressed by one worker thread of libzstd's.
#pragma once

#include <zstd.h>

#include "host/output/compressor.h"

namespace sepfmt::host {

class ZstdCompressor : public Compressor {
 public:
  static constexpr int Level = 1;
  // libzstd's own threads: four keep up with a parallel export on 15
  // cores (0.15 s for 1,000,000 rows against one's 0.21 s; eight do no
  // better), and cost nothing on two. Under a limit on the address space
  // one, as each more reserves a stack, a malloc arena and its buffers.
  // The bytes are the same for any number of them, and the zstd command's.
  static constexpr int Workers = 4;
  static constexpr int WorkersWithinALimit = 1;

  // Throws HostError(ErrorKind::Output) when libzstd cannot start.
  ZstdCompressor();
  ~ZstdCompressor() override;
  ZstdCompressor(const ZstdCompressor &) = delete;
  ZstdCompressor &operator=(const ZstdCompressor &) = delete;

  std::optional<std::string> compress(std::string_view input, bool last,
                                      std::vector<char> &output) override;

  // The worker threads libzstd compresses on (0: the caller's thread).
  int workers() const { return workers_; }

 private:
  ZSTD_CCtx *context_;
  int workers_ = 0;
  bool failed_ = false;
};

}  // namespace sepfmt::host
