// libcsv writing the same table, as peers: csv_fwrite through stdio into a
// file, and csv_write into the reused buffer. libcsv quotes every field and
// doubles quotes inside it; fields are separated by commas, lines end in CR LF.
#pragma once

#include <string>

#include "bench/output_buffer.h"
#include "bench/synthetic_table.h"

namespace sepfmt::bench {

// The whole table into the file (created or emptied), closed at the end.
// Returns the bytes written, 0 on failure.
std::size_t writeLibcsvFile(const SyntheticTable &table, const std::string &path);
// The whole table into the buffer; false when it is too small.
bool writeLibcsvMemory(const SyntheticTable &table, OutputBuffer &output);

}  // namespace sepfmt::bench
