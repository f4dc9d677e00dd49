#include "host/output/zstd_compressor.h"

#include <sys/resource.h>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

// A failed libzstd call's words, or nullopt for a result that is none.
std::optional<std::string> zstdFailure(std::size_t result) {
  if (!ZSTD_isError(result)) return std::nullopt;
  return ZSTD_getErrorName(result);
}

}  // namespace

ZstdCompressor::ZstdCompressor() : context_(ZSTD_createCCtx()) {
  if (context_ == nullptr) fail(ErrorKind::Output, "cannot start zstd: out of memory");
  std::optional<std::string> failure =
      zstdFailure(ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, Level));
  if (!failure) failure = zstdFailure(ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1));
  if (failure) {
    ZSTD_freeCCtx(context_);
    fail(ErrorKind::Output, "cannot start zstd: " + *failure);
  }
  // Workers of libzstd's own compress while the writer thread writes and
  // hands them the next buffer. A library built without threads
  // compresses on the writer thread instead.
  struct rlimit addressSpace {};
  const bool limited =
      getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY;
  const int workers = limited ? WorkersWithinALimit : Workers;
  if (!ZSTD_isError(ZSTD_CCtx_setParameter(context_, ZSTD_c_nbWorkers, workers)))
    workers_ = workers;
}

ZstdCompressor::~ZstdCompressor() {
  ZSTD_freeCCtx(context_);
}

std::optional<std::string> ZstdCompressor::compress(std::string_view input, bool last,
                                                    std::vector<char> &output) {
  output.clear();
  if (failed_) return "zstd stopped at an earlier failure";
  const std::size_t step = ZSTD_CStreamOutSize();
  ZSTD_inBuffer in{input.data(), input.size(), 0};
  std::size_t produced = 0;
  // Until the input is taken, and at the end until the frame is complete
  // (libzstd answers how much it still has to write).
  for (;;) {
    output.resize(produced + step);
    ZSTD_outBuffer out{output.data() + produced, step, 0};
    const std::size_t left =
        ZSTD_compressStream2(context_, &out, &in, last ? ZSTD_e_end : ZSTD_e_continue);
    produced += out.pos;
    if (std::optional<std::string> failure = zstdFailure(left)) {
      failed_ = true;
      output.clear();
      return failure;
    }
    if (last ? left == 0 : in.pos == in.size) break;
  }
  output.resize(produced);
  return std::nullopt;
}

}  // namespace sepfmt::host
