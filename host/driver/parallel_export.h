// A record-mode export job on several threads, byte for byte the job of
// runExportJob. The records are cut into chunks of consecutive records;
// each chunk is exported by a worker with an instance in a loaded module of
// its own (the plug-in takes one call at a time per module), as a job of
// its own: RPXSTARTJOB, the record before the chunk with its output thrown
// away (so that the plug-in's group state and first-record state are those
// of the whole job), the chunk's records, RPXENDJOB. Every callback answers
// what the whole job would: the summaries are seeded with what the records
// before the chunk left, group boundaries come from the records around it.
// The caller's thread cuts the chunks and writes their bytes in order; a
// failure is the first one in record order, after the bytes before it.
#pragma once

#include <functional>
#include <memory>

#include "host/driver/host_report.h"
#include "host/driver/job_listeners.h"
#include "host/output/output_sink.h"
#include "host/plugin/format_instance.h"
#include "host/plugin/plugin_copy.h"
#include "host/report/record_source.h"

namespace sepfmt::host {

// Records per chunk when the caller names none.
inline constexpr std::size_t DefaultChunkRecords = 1024;

// Another instance, in a module of its own; throws when none can be made.
using InstanceCopier = std::function<std::unique_ptr<PluginCopy>()>;

struct ParallelJob {
  unsigned workers = 2;  // the first uses the caller's instance, the others copies
  std::size_t chunkRecords = DefaultChunkRecords;
};

// For a record-mode report; throws as runExportJob does. A worker whose
// copy cannot be made takes no part; the others, and the first, do its
// share.
unsigned long long runParallelExportJob(const EntryPoints &entryPoints,
                                        const FormatInstance &instance, const InstanceCopier &copy,
                                        const HostReport &report, RecordSource &source,
                                        OutputSink &sink, const ParallelJob &job,
                                        const ProgressListener &progress = {},
                                        const WarningListener &warn = {});

}  // namespace sepfmt::host
