// A kept options block in a file, to replay an export's settings: JSON with
// the format id and the block's bytes in hexadecimal, plus the settings the
// block holds written out for people (only the block is read back).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sepfmt::host {

struct SavedOptions {
  std::uint32_t formatId = 0;
  std::vector<std::uint8_t> block;
};

// Written through a temporary file, so a failure leaves no partial file.
void saveOptionsFile(const std::string &path, const SavedOptions &options);
// Throws HostError(ErrorKind::Options) for a missing file or one that holds
// no well-formed block.
SavedOptions readOptionsFile(const std::string &path);

}  // namespace sepfmt::host
