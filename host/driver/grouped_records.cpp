#include "host/driver/grouped_records.h"

#include "host/driver/group_keys.h"

namespace sepfmt::host {

GroupedRecordReader::GroupedRecordReader(const ReportModel &model, RecordSource &source)
    : model_(model), source_(source) {
  haveNext_ = readNext();
}

bool GroupedRecordReader::readNext() {
  const bool got = source_.next(next_);
  if (got) ++read_;
  return got;
}

bool GroupedRecordReader::next(std::vector<Record> &batch, std::uint16_t &groupsEnded) {
  if (!haveNext_) return false;
  number_ = read_;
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

}  // namespace sepfmt::host
