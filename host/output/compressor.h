// A compressed stream of the export's bytes, made block by block on the
// file sink's writer thread. The compressed bytes of a block are what the
// compressor has ready after it: it may hold some back for the next block,
// and hands out the rest when the last block ends the stream.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sepfmt::host {

class Compressor {
 public:
  virtual ~Compressor() = default;
  // Compresses `input` and replaces `output` with the compressed bytes
  // ready now; `last` ends the stream. The compressor's words when it
  // fails; after a failure it takes nothing more.
  virtual std::optional<std::string> compress(std::string_view input, bool last,
                                              std::vector<char> &output) = 0;
};

}  // namespace sepfmt::host
