/*
 * Drives a plug-in through one job over a record source: start, one call per batch, end. A status
 * other than StatusOk goes to jobFailed with the name of the entry point that gave it. Warnings
 * gathered on the way are passed on only after the job has ended with StatusOk.
 */
#include "host/driver/export_job.h"

#include "host/driver/group_order_warning.h"
#include "host/driver/grouped_records.h"
#include "host/driver/job_failure.h"

namespace sepfmt::host {

unsigned long long runExportJob(const EntryPoints &entryPoints, const FormatInstance &instance,
                                const HostReport &report, RecordSource &source, OutputSink &sink,
                                const ProgressListener &progress, const WarningListener &warn) {
  JobHost host(report, sink);
  const std::uint16_t started = entryPoints.startJob(instance.handle(), host.services());
  if (started != StatusOk) jobFailed(started, "RPXSTARTJOB", host);

  GroupedRecordReader batches(report.model(), source);
  GroupOrderWarning groupOrder(report.model());
  std::vector<Record> batch;
  std::uint16_t groupsEnded = 0;
  // Every level starts with the first record; later, the levels the
  // previous record ended start again.
  auto groupsStarting = static_cast<std::uint16_t>(report.model().groups.size());
  unsigned long long count = 0;
  while (batches.next(batch, groupsEnded)) {
    groupOrder.check(batch.front(), groupsStarting, batches.number());
    // The plug-in's call carries only the ended levels and the closing flag, so the host must have
    // the batch before it.
    host.beginRecord(batch, groupsStarting);
    const std::uint16_t closingFlag = batches.atEnd() ? 1 : 0;
    const std::uint16_t status =
        entryPoints.processRecord(instance.handle(), groupsEnded, closingFlag);
    if (status != StatusOk) jobFailed(status, "RPXPROCESSRECORD", host);
    // With 3 levels the first batch starts 3; if it ends 1, the next starts 1, and after a batch
    // that ends none the next starts none.
    groupsStarting = groupsEnded;
    ++count;
    if (progress) progress(count, source.progress());
  }

  const std::uint16_t ended = entryPoints.endJob(instance.handle());
  if (ended != StatusOk) jobFailed(ended, "RPXENDJOB", host);
  groupOrder.report(warn);
  warnOfNumbers(host.numberNotes(), warn);
  return count;
}

}  // namespace sepfmt::host
