// The gzip format (RFC 1952) through zlib's deflate, at level 1: the
// fastest, as `gzip -1`, since large exports are what gets compressed.
#pragma once

#define ZLIB_CONST
#include <zlib.h>

#include "host/output/compressor.h"

namespace sepfmt::host {

class GzipCompressor : public Compressor {
 public:
  static constexpr int Level = 1;

  // Throws HostError(ErrorKind::Output) when zlib cannot start.
  GzipCompressor();
  ~GzipCompressor() override;
  GzipCompressor(const GzipCompressor &) = delete;
  GzipCompressor &operator=(const GzipCompressor &) = delete;

  std::optional<std::string> compress(std::string_view input, bool last,
                                      std::vector<char> &output) override;

 private:
  z_stream stream_{};
  bool failed_ = false;
};

}  // namespace sepfmt::host
