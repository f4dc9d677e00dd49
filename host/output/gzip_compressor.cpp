#include "host/output/gzip_compressor.h"

#include <algorithm>
#include <limits>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

// deflateInit2's window bits: the largest window, and 16 more for the gzip
// header and trailer instead of zlib's.
constexpr int GzipWindowBits = 15 + 16;
constexpr int MemoryLevel = 8;  // zlib's default
constexpr std::size_t OutputStep = 64 * 1024;

std::string zlibWords(const z_stream &stream, int result) {
  if (stream.msg != nullptr) return stream.msg;
  return result == Z_MEM_ERROR ? "out of memory" : "zlib error " + std::to_string(result);
}

}  // namespace

GzipCompressor::GzipCompressor() {
  const int result =
      deflateInit2(&stream_, Level, Z_DEFLATED, GzipWindowBits, MemoryLevel, Z_DEFAULT_STRATEGY);
  if (result != Z_OK) fail(ErrorKind::Output, "cannot start gzip: " + zlibWords(stream_, result));
}

GzipCompressor::~GzipCompressor() {
  deflateEnd(&stream_);
}

std::optional<std::string> GzipCompressor::compress(std::string_view input, bool last,
                                                    std::vector<char> &output) {
  output.clear();
  if (failed_) return "gzip stopped at an earlier failure";
  std::size_t produced = 0;
  // zlib counts in unsigned int: a larger input goes in parts.
  constexpr std::size_t MostIn = std::numeric_limits<uInt>::max();
  for (;;) {
    const std::size_t part = std::min(input.size(), MostIn);
    stream_.next_in = reinterpret_cast<const Bytef *>(input.data());
    stream_.avail_in = static_cast<uInt>(part);
    const bool end = last && part == input.size();
    int result = Z_OK;
    // Deflate until it leaves room in the output: then it has taken the
    // whole part, and at the end has written the trailer.
    do {
      output.resize(produced + OutputStep);
      stream_.next_out = reinterpret_cast<Bytef *>(output.data() + produced);
      stream_.avail_out = static_cast<uInt>(OutputStep);
      result = deflate(&stream_, end ? Z_FINISH : Z_NO_FLUSH);
      produced += OutputStep - stream_.avail_out;
    } while (result == Z_OK && stream_.avail_out == 0);
    const bool progressed = result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
    if (!progressed || (end && result != Z_STREAM_END)) {
      failed_ = true;
      output.clear();
      return zlibWords(stream_, result);
    }
    input.remove_prefix(part);
    if (input.empty()) break;
  }
  output.resize(produced);
  return std::nullopt;
}

}  // namespace sepfmt::host
