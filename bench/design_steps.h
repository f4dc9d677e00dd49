// Writers between the direct writer and the export, each adding one choice
// of the plug-in's design, to show what each costs on the same table:
//   lines         the direct writer's line assembled in a buffer of its own
//                 and handed over in one indirect writeOutput call of the
//                 lean host, its written count checked: what joined writes
//                 add to the direct writer at the least
//   pieces        every piece (separator, quote, text, quote, line end) is
//                 one indirect writeOutput call of the lean host, its written
//                 count checked; a value is measured once, as the direct
//                 writer does, and the framing pieces have known lengths
//   pieces+heap   the same, and every value that is not a text is first
//                 copied into a block of its own from malloc, commas dropped
//                 from numbers in that copy, and the block released after
//                 its write: the protocol floor of the pieces
//   joined floor  the direct writer with the calls no host can be spared in
//                 joined writes: a beginSection and endSection for each of
//                 a record's three sections, one getReportText per field,
//                 and one writeOutput per 4 KiB of lines
// Both write the record lines of the report path.
#pragma once

#include "bench/output_buffer.h"
#include "bench/synthetic_table.h"
#include "sepfmt/rpx.h"

namespace sepfmt::bench {

bool writeLines(const SyntheticTable &table, const JobServices &services, OutputBuffer &output);
bool writePieces(const SyntheticTable &table, const JobServices &services, OutputBuffer &output);
bool writePiecesWithHeap(const SyntheticTable &table, const JobServices &services,
                         OutputBuffer &output);
bool writeJoinedFloor(const SyntheticTable &table, const JobServices &services,
                      OutputBuffer &output);

}  // namespace sepfmt::bench
