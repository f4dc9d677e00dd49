#include "host/driver/export_job.h"

#include "host/driver/group_keys.h"
#include "host/format/value_text.h"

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

// The first record whose group key came back, and how many did.
class GroupOrderWarning {
 public:
  explicit GroupOrderWarning(const ReportModel &model) : model_(model), check_(model.groups) {}

  void check(const Record &record, std::uint16_t groupsStarting, unsigned long long number) {
    const std::uint16_t level = check_.check(record, groupsStarting);
    if (level == 0) return;
    if (count_++ > 0) return;
    std::string key;
    for (const std::size_t column : model_.groups[level - 1].keyColumns) {
      const Column &keyColumn = model_.columns[column];
      key += (key.empty() ? "" : ", ") + keyColumn.name + " " +
             renderByReportFormat(record[column], keyColumn.format).joined();
    }
    first_ = "data record " + std::to_string(number) + ": the group of level " +
             std::to_string(level) + " (" + key + ") begins again after it ended";
  }

  void report(const WarningListener &warn) const {
    if (count_ == 0 || !warn) return;
    warn(JobWarning::GroupOrder,
         first_ + (count_ > 1 ? " (and " + std::to_string(count_ - 1) + " more)" : "") +
             "; the records must come in group order, or a group's summaries come out split");
  }

 private:
  const ReportModel &model_;
  GroupOrderCheck check_;
  unsigned long long count_ = 0;
  std::string first_;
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
  if (host.decimalCommaLikeThousands() && warn)
    warn(JobWarning::DecimalComma,
         "the report shows numbers with a decimal comma and three decimals, which regional "
         "settings with a decimal point take for a thousands separator (1,250 is written 1250)");
  if (host.emptyDecimalMark() && warn)
    warn(JobWarning::EmptyDecimalMark,
         "the regional settings' decimal mark (sDecimal) is empty; numbers are written with \".\" "
         "as their decimal mark");
  return count;
}

}  // namespace sepfmt::host
