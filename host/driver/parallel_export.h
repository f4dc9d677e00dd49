// A record-mode export job on several threads, byte for byte the job of
// runExportJob. The records come in ranges (see RangeSupply), and every
// worker does all of a range's work itself: it reads (parses) the range,
// finds its group boundaries from the records around it, exports it as a
// job of its own with an instance in a loaded module of its own (the
// plug-in takes one call at a time per module) into a buffer of its own,
// and the buffers go to the output whole, in order, written by whichever
// worker finishes the range that is next. A job: RPXSTARTJOB, the record
// before the range with its output thrown away (so that the plug-in's group
// state and first-record state are those of the whole job), the range's
// records, RPXENDJOB. The summaries a range starts from are those of the
// ranges before it put together in order, each range's own (see
// Summaries::part) made apart from the others. A failure is the first one
// in record order, after the bytes before it.
#pragma once

#include <functional>
#include <memory>

#include "host/driver/host_report.h"
#include "host/driver/job_listeners.h"
#include "host/driver/range_supply.h"
#include "host/output/output_sink.h"
#include "host/plugin/format_instance.h"
#include "host/plugin/plugin_copy.h"

namespace sepfmt::host {

// Records per range when they do not come from a file in byte ranges, and
// the bytes of a byte range, when the caller names none.
inline constexpr std::size_t DefaultChunkRecords = 1024;
// Keys per range of a PostgreSQL query read in ranges of its key, when the
// caller names none: each range is a query of its own.
inline constexpr std::size_t DefaultKeyRangeRows = 4096;
inline constexpr std::size_t DefaultPieceBytes = 128 * 1024;

// Another instance, in a module of its own; throws when none can be made.
using InstanceCopier = std::function<std::unique_ptr<PluginCopy>()>;

struct ParallelJob {
  unsigned workers = 2;  // the first uses the caller's instance, the others copies
};

// The ranges of a record-mode report: byte ranges of `pieceBytes` when the
// records come from a CSV or JSON Lines file (not a pipe) larger than one;
// ranges of `chunkRecords` keys of a PostgreSQL query with a "key" that
// can be cut (DefaultKeyRangeRows when 0); else runs of `chunkRecords`
// records (DefaultChunkRecords when 0) of openRecordSource(report), or of
// the query read whole.
// A query with fewer than `leastKeyRanges` ranges of its key is read whole.
std::unique_ptr<RangeSupply> openRangeSupply(const ReportModel &report, std::size_t pieceBytes,
                                             std::size_t chunkRecords,
                                             std::size_t leastKeyRanges = 2);

// For a record-mode report; throws as runExportJob does. A worker whose
// copy cannot be made takes no part; the others, and the first (the
// caller's thread), do its share.
unsigned long long runParallelExportJob(const EntryPoints &entryPoints,
                                        const FormatInstance &instance, const InstanceCopier &copy,
                                        const HostReport &report, RangeSupply &supply,
                                        OutputSink &sink, const ParallelJob &job,
                                        const ProgressListener &progress = {},
                                        const WarningListener &warn = {});

}  // namespace sepfmt::host
