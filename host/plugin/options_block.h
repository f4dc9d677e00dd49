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
  std::string quote = "\"";     // character-separated format only; up to 16 bytes
  // The option extensions, for every format.
  bool standardQuoting = false;
  bool formulaGuard = false;
  bool lfLineEnds = false;
};

// Format ids 0 and 1 are the comma and tab formats; every other id is the
// character-separated one.
inline bool isCommaTabFormat(std::uint32_t formatId) {
  return formatId == 0 || formatId == 1;
}

// A CommaTabOptionBlock for ids 0 and 1, else a CharSepOptionBlock; each in
// its extended form when an extension is asked for or the quote is longer
// than one byte, else exactly the plain block. Throws
// HostError(ErrorKind::Usage) for a separator or quote over 16 bytes or
// holding a NUL, and for standard quoting with an empty quote.
std::vector<std::uint8_t> buildOptionsBlock(std::uint32_t formatId, const ExportOptions &options);

// Throws HostError(ErrorKind::Options) unless `block` is a well-formed block
// of the format's class: for ids 0 and 1, 6 or 8 bytes with a size word of
// that length; for the others a size word with the packed flag that matches the
// length, a NUL-terminated separator of at most 16 bytes, and either
// nothing after it or a tail of the bits, a quote length of at most 16 and
// exactly that many bytes of quote.
void checkOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block);

// The settings a block holds, for showing them to a user.
ExportOptions describeOptionsBlock(std::uint32_t formatId, const std::vector<std::uint8_t> &block);

}  // namespace sepfmt::host
