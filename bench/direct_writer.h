// The practical limit: the same bytes as the export, written by hand straight
// into the buffer, with no host call, no virtual call and no allocation.
#pragma once

#include <cstddef>

#include "bench/export_variant.h"
#include "bench/output_buffer.h"
#include "bench/synthetic_table.h"

namespace sepfmt::bench {

// Writes the whole table as the variant's export does; false when the
// buffer is too small.
bool writeDirect(const SyntheticTable &table, Variant variant, OutputBuffer &output);

// One row as the record path writes it, at `to` with room for `room` bytes;
// its length, or 0 when it does not fit.
std::size_t writeDirectLine(const SyntheticTable &table, std::size_t row, char *to,
                            std::size_t room);

}  // namespace sepfmt::bench
