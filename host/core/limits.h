// What the host refuses rather than pass on changed or cut: the widths of
// the plug-in's counts and lengths, and the bounds of what one read holds.
#pragma once

#include <cstddef>

namespace sepfmt::host {

// The plug-in counts sections, fields, group levels and the bytes of one
// piece of text in 16 bits: a value of 65,536 bytes would wrap to 0.
inline constexpr std::size_t MaxPluginCount = 65535;
inline constexpr std::size_t MaxValueBytes = 65535;

// The texts a report format repeats or expands (the thousands separator
// between every group, a date pattern's letters), bounded so that no value
// it renders comes near MaxValueBytes.
inline constexpr std::size_t MaxFormatTextBytes = 256;
inline constexpr std::size_t MaxPatternBytes = 1024;

// One record: a line of a CSV or JSON Lines file, with the line breaks
// inside its quoted fields but without the LF or CR LF that ends it, or
// the text of one element of a report's inline data. More than this is not
// data but a runaway file, whichever reader or piece size reads it.
inline constexpr std::size_t MaxRecordBytes = 64u << 20;
// The most bytes a record that has not ended within them may hold: the
// record and the CR of a CR LF whose LF is still to be read.
inline constexpr std::size_t MaxUnendedRecordBytes = MaxRecordBytes + 1;
// A report file is read whole; larger inline data belongs in a data file.
inline constexpr std::size_t MaxReportFileBytes = 256u << 20;
// An options file holds one small block.
inline constexpr std::size_t MaxOptionsFileBytes = 1u << 20;
// Nesting of JSON arrays and objects: a report needs five levels.
inline constexpr std::size_t MaxJsonDepth = 64;

}  // namespace sepfmt::host
