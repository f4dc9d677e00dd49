/*
 * Drives the plug-in through one chunk: a JobHost made with the chunk's output serves the
 * callbacks, each record is set on it before the plug-in is called to process that record, and a
 * non-zero status from any entry point goes to jobFailed.
 */
#include "host/driver/chunk_export.h"

#include "host/driver/job_failure.h"
#include "host/driver/job_host.h"

namespace sepfmt::host {

void exportChunk(const EntryPoints &entryPoints, const FormatInstance &instance,
                 const HostReport &report, RecordChunk &chunk) {
  RpxInstance *const handle = instance.handle();
  JobHost host(report, chunk.output);
  const std::uint16_t started = entryPoints.startJob(handle, host.services());
  if (started != StatusOk) jobFailed(started, "RPXSTARTJOB", host);
  if (chunk.before) {
    host.seedSummaries(chunk.seed);
    host.beginRecord({&*chunk.before, 1}, chunk.beforeGroupsStarting);
    const std::uint16_t status = entryPoints.processRecord(handle, chunk.groupsStarting, 0);
    if (status != StatusOk) jobFailed(status, "RPXPROCESSRECORD", host);
    // This also drops anything written while the job started, so such output is kept only for a
    // chunk with no record before it.
    chunk.output.clear();
    host.restartNotes();
  }
  std::uint16_t groupsStarting = chunk.groupsStarting;
  for (std::size_t index = 0; index < chunk.count; ++index) {
    host.beginRecord(chunk.record(index), groupsStarting);
    // With closing set and a count of 3, only index 2 passes 1.
    const std::uint16_t closingFlag = chunk.closing && index + 1 == chunk.count ? 1 : 0;
    const std::uint16_t status =
        entryPoints.processRecord(handle, chunk.groupsEnded[index], closingFlag);
    if (status != StatusOk) jobFailed(status, "RPXPROCESSRECORD", host);
    // The levels that end with one record are those that begin with the next.
    groupsStarting = chunk.groupsEnded[index];
  }
  // The whole job fails after these records, before it would end.
  if (chunk.failureAfter) return;
  const std::uint16_t ended = entryPoints.endJob(handle);
  if (ended != StatusOk) jobFailed(ended, "RPXENDJOB", host);
  chunk.numberNotes = host.numberNotes();
}

}  // namespace sepfmt::host
