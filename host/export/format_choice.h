// The format a user names: csv, tsv, chr or a numeric format id.
#pragma once

#include <cstdint>
#include <string>

namespace sepfmt::host {

// Throws HostError(ErrorKind::Usage) for anything else.
std::uint32_t parseFormatChoice(const std::string &text);
// "csv", "tsv", "chr", or the number for another id.
std::string formatChoiceName(std::uint32_t formatId);

}  // namespace sepfmt::host
