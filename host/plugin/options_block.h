// Options blocks as a host builds them from its own settings, and the check
// a host makes before it hands a kept block back to the plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sepfmt::host {

struct ExportOptions {
  bool sameNumberFormats = false;
  bool sameDateFormats = false;
  std::string separator = ",";  // character-separated format only
  std::string quote = "\"";     // one character or none
};

// Format ids 0 and 1 are the comma and tab formats; every other id is the
// character-separated one.
inline bool isCommaTabFormat(std::uint32_t formatId) {
  return formatId == 0 || formatId == 1;
}

// A CommaTabOptionBlock for ids 0 and 1, else a CharSepOptionBlock. Throws
// HostError(ErrorKind::Usage) for a separator over 16 bytes or a quote of
// more than one.
std::vector<std::uint8_t> buildOptionsBlock(std::uint32_t formatId, const ExportOptions &options);

// Throws HostError(ErrorKind::Options) unless `block` is a well-formed block
// of the format's class: 6 bytes for ids 0 and 1; for the others a size word
// with the packed flag that matches the length, and a NUL-terminated
// separator of at most 16 bytes filling the rest.
void checkOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block);

// The settings a block holds, for showing them to a user.
ExportOptions describeOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block);

}  // namespace sepfmt::host
