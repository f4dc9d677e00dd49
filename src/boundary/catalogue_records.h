// The catalogue records as the module starts with them: the three formats and
// their file types, indexed CSV, TSV, CHR, with the nine text pointers that
// the start-up sets and clears (the display names of the formats, the title
// and type name of the file types) null. The records themselves live in the
// boundary's part of the module state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sepfmt/rpx.h"

namespace sepfmt::boundary {

inline constexpr std::size_t FormatCount = RPX_FORMAT_COUNT;

// Every FormatEntry ends in a word of 1 that the module never reads.
inline constexpr std::uint16_t FormatEntryTrailer = 1;

// Constant file patterns; each extension starts two characters in, after "*.".
inline constexpr char CsvPattern[] = "*.csv";
inline constexpr char TsvPattern[] = "*.tsv";
inline constexpr char ChrPattern[] = "*.chr";
inline constexpr std::size_t ExtensionOffset = 2;

constexpr FormatEntry initialFormatEntry(std::uint32_t formatId) noexcept {
  return FormatEntry{sizeof(FormatEntry), nullptr, formatId, FormatEntryTrailer};
}

constexpr FileTypeInfo initialFileTypeInfo(const char *pattern) noexcept {
  return FileTypeInfo{sizeof(FileTypeInfo),     {}, nullptr, nullptr, pattern,
                      pattern + ExtensionOffset};
}

}  // namespace sepfmt::boundary
