#include "host/driver/export_job.h"

#include "host/driver/group_keys.h"

namespace sepfmt::host {

namespace {

// Reads report records: one data record each, or in a grid report the data
// records up to the end of the innermost group.
class RecordBatches {
 public:
  RecordBatches(const ReportModel &model, RecordSource &source) : model_(model), source_(source) {
    haveNext_ = source_.next(next_);
  }

  // The next batch into `batch`; false at the end. `groupsEnded` is the
  // number of levels that end with it.
  bool next(std::vector<Record> &batch, std::uint16_t &groupsEnded) {
    if (!haveNext_) return false;
    if (!model_.gridMode) {
      // One data record: swapped in, so its storage serves the record read
      // after it.
      batch.resize(1);
      std::swap(batch[0], next_);
      haveNext_ = source_.next(next_);
      groupsEnded = groupsEndedBetween(model_.groups, batch[0], haveNext_ ? &next_ : nullptr);
      return true;
    }
    batch.clear();
    for (;;) {
      batch.push_back(std::move(next_));
      haveNext_ = source_.next(next_);
      groupsEnded = groupsEndedBetween(model_.groups, batch.back(), haveNext_ ? &next_ : nullptr);
      // The batch ends where the innermost group (or the data) ends.
      if (!haveNext_ || groupsEnded > 0) return true;
    }
  }
  bool atEnd() const { return !haveNext_; }

 private:
  const ReportModel &model_;
  RecordSource &source_;
  Record next_;
  bool haveNext_ = false;
};

// A non-zero status, with the host's own failure when the status is one a
// host callback answered.
[[noreturn]] void jobFailed(std::uint16_t status, const char *call, const JobHost &host) {
  if (host.failure() && host.failureStatus() == status) throw *host.failure();
  checkStatus(status, call);
  throw HostError(ErrorKind::Status, call, status);  // not reached: the status is not 0
}

}  // namespace

unsigned long long runExportJob(const EntryPoints &entryPoints, const FormatInstance &instance,
                                const HostReport &report, RecordSource &source, OutputSink &sink,
                                const ProgressListener &progress) {
  JobHost host(report, sink);
  const std::uint16_t started = entryPoints.startJob(instance.handle(), host.services());
  if (started != StatusOk) jobFailed(started, "RPXSTARTJOB", host);

  RecordBatches batches(report.model(), source);
  std::vector<Record> batch;
  std::uint16_t groupsEnded = 0;
  // Every level starts with the first record; later, the levels the
  // previous record ended start again.
  auto groupsStarting = static_cast<std::uint16_t>(report.model().groups.size());
  unsigned long long count = 0;
  while (batches.next(batch, groupsEnded)) {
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
  return count;
}

}  // namespace sepfmt::host
