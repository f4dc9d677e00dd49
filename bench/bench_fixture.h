// What every benchmark of the process shares, made once on first use: the
// table (SEPFMT_BENCH_ROWS rows, default 1,000,000), the loaded plug-in, one
// output buffer large enough for every writer, and one export per variant.
#pragma once

#include <cstddef>
#include <string>

#include "bench/export_variant.h"
#include "bench/output_buffer.h"
#include "bench/plugin_export.h"
#include "bench/synthetic_table.h"

namespace sepfmt::bench {

inline constexpr std::size_t DefaultRowCount = 1000000;

// The row count asked for by SEPFMT_BENCH_ROWS, or the default.
std::size_t benchRowCount();

const SyntheticTable &benchTable();
OutputBuffer &benchBuffer();
PluginExport &benchExport(Variant variant, WriteForm form);
// The same export with standard quoting, in joined writes.
PluginExport &benchStandardExport(Variant variant);
// The lean host alone, writing into the buffer, for the design steps.
const JobServices &benchPieceServices();
// Where files written by peers go (SEPFMT_BENCH_OUT_DIR, default /tmp).
std::string benchOutputPath(const std::string &name);

// Runs the export and the direct writer of the variant once each and
// compares their bytes; an empty text when they are the same.
std::string compareWithDirect(Variant variant, WriteForm form);
// The same for the design steps, against the record lines.
std::string compareStepsWithDirect();

}  // namespace sepfmt::bench
