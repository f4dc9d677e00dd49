// What one measured export is: the source of the field texts and the mode.
#pragma once

#include <cstdint>

namespace sepfmt::bench {

enum class Variant : std::uint8_t {
  ReportPath,  // record mode; numbers and dates as the report shows them
  ValuePath,   // record mode; numbers and dates formatted by the plug-in's records
  Grid,        // grid mode: the detail as rows of cells, a block of rows per record
};

const char *variantName(Variant variant);
bool isGrid(Variant variant);

// How the measured export's host asks the plug-in to write.
enum class WriteForm : std::uint8_t {
  Joined,  // joined writes: a line, or more, in one writeOutput call
  Pieces,  // nothing asked: one writeOutput call per piece
};

// The first part of a benchmark's name: "export" or "export-pieces".
const char *exportName(WriteForm form);

// Rows of one grid record: the table's row count must be a multiple of it.
inline constexpr std::uint16_t GridRowsPerRecord = 1000;

}  // namespace sepfmt::bench
