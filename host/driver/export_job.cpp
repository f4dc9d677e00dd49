#include "host/driver/export_job.h"

#include "host/driver/group_keys.h"
#include "host/driver/group_order_warning.h"
#include "host/driver/job_failure.h"

namespace sepfmt::host {

namespace {

// Reads report records: one data record each, or in a grid report the data
// records up to the end of the innermost group.
class RecordBatches {
 public:
  RecordBatches(const ReportModel &model, RecordSource &source) : model_(model), source_(source) {
    haveNext_ = readNext();
  }

  // The next batch into `batch`; false at the end. `groupsEnded` is the
  // number of levels that end with it. `number` is the data record number
  // of the batch's first record, from 1.
  bool next(std::vector<Record> &batch, std::uint16_t &groupsEnded, unsigned long long &number) {
    if (!haveNext_) return false;
    number = read_;
    if (!model_.gridMode) {
      // One data record: swapped in, so its storage serves the record read
      // after it.
      batch.resize(1);
      std::swap(batch[0], next_);
      haveNext_ = readNext();
      groupsEnded = groupsEndedBetween(model_.groups, batch[0], haveNext_ ? &next_ : nullptr);
      return true;
    }
    batch.clear();
    for (;;) {
      batch.push_back(std::move(next_));
      haveNext_ = readNext();
      groupsEnded = groupsEndedBetween(model_.groups, batch.back(), haveNext_ ? &next_ : nullptr);
      // The batch ends where the innermost group (or the data) ends.
      if (!haveNext_ || groupsEnded > 0) return true;
    }
  }
  bool atEnd() const { return !haveNext_; }

 private:
  bool readNext() {
    const bool got = source_.next(next_);
    if (got) ++read_;
    return got;
  }

  const ReportModel &model_;
  RecordSource &source_;
  Record next_;
  bool haveNext_ = false;
  unsigned long long read_ = 0;  // data records read, the one read ahead included
};

}  // namespace

unsigned long long runExportJob(const EntryPoints &entryPoints, const FormatInstance &instance,
                                const HostReport &report, RecordSource &source, OutputSink &sink,
                                const ProgressListener &progress, const WarningListener &warn) {
  JobHost host(report, sink);
  const std::uint16_t started = entryPoints.startJob(instance.handle(), host.services());
  if (started != StatusOk) jobFailed(started, "RPXSTARTJOB", host);

  RecordBatches batches(report.model(), source);
  GroupOrderWarning groupOrder(report.model());
  std::vector<Record> batch;
  std::uint16_t groupsEnded = 0;
  unsigned long long number = 0;
  // Every level starts with the first record; later, the levels the
  // previous record ended start again.
  auto groupsStarting = static_cast<std::uint16_t>(report.model().groups.size());
  unsigned long long count = 0;
  while (batches.next(batch, groupsEnded, number)) {
    groupOrder.check(batch.front(), groupsStarting, number);
    host.beginRecord(batch, groupsStarting);
    const std::uint16_t closingFlag = batches.atEnd() ? 1 : 0;
    const std::uint16_t status =
        entryPoints.processRecord(instance.handle(), groupsEnded, closingFlag);
    if (status != StatusOk) jobFailed(status, "RPXPROCESSRECORD", host);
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
