/*
 * Keeps running sums, counts, minima and maxima over record columns and can join those of
 * consecutive runs of records. Summaries makes an Accumulator for each summary field, restarts the
 * ones whose group begins and then feeds them the records. Records must be added, and parts
 * appended, in record order, since restarts and sums depend on it.
 */
#include "host/driver/summary.h"

#include "host/core/host_error.h"

namespace sepfmt::host {

// The mark stays set, so append() knows that what stood before this accumulator no longer counts.
void Accumulator::reset() {
  resetSeen_ = true;
  sums_.clear();
  sum_ = Decimal();
  count_ = 0;
  extreme_ = std::monostate{};
}

void Accumulator::add(const Record &record) {
  if (summary_.column == NoColumn) {
    // A summary without a column counts records, whatever their values are.
    ++count_;
    return;
  }
  const Value &value = record[summary_.column];
  if (isNull(value)) return;
  ++count_;
  switch (summary_.function) {
    case SummaryFunction::Sum:
      if (!part_) {
        sum_ = sum_ + std::get<Decimal>(value);
        break;
      }
      try {
        sum_ = sum_ + std::get<Decimal>(value);
      } catch (const HostError &) {
        // Too large for one sum: the next one starts with this value.
        sums_.push_back(sum_);
        // The value that did not fit starts a new sum, so none is lost or added twice.
        sum_ = std::get<Decimal>(value);
      }
      break;
    case SummaryFunction::Count:
      break;
    case SummaryFunction::Minimum:
      // The strict comparison keeps the first of equal values, here as in append().
      if (isNull(extreme_) || compareValues(value, extreme_) < 0) extreme_ = value;
      break;
    case SummaryFunction::Maximum:
      if (isNull(extreme_) || compareValues(value, extreme_) > 0) extreme_ = value;
      break;
  }
}

void Accumulator::append(const Accumulator &later) {
  if (later.resetSeen_) {
    sums_.clear();
    sum_ = later.sum_;
    count_ = later.count_;
    extreme_ = later.extreme_;
    return;
  }
  count_ += later.count_;
  if (summary_.function == SummaryFunction::Sum) {
    for (const Decimal &sum : later.sums_) sum_ = sum_ + sum;
    sum_ = sum_ + later.sum_;
  }
  // Null when the part met no value, and for sums and counts, which don't set it.
  if (isNull(later.extreme_)) return;
  if (isNull(extreme_)) {
    extreme_ = later.extreme_;
  } else if (summary_.function == SummaryFunction::Minimum) {
    if (compareValues(later.extreme_, extreme_) < 0) extreme_ = later.extreme_;
  } else if (summary_.function == SummaryFunction::Maximum) {
    if (compareValues(later.extreme_, extreme_) > 0) extreme_ = later.extreme_;
  }
}

Value Accumulator::result() const {
  switch (summary_.function) {
    case SummaryFunction::Sum:
      return sum_;
    case SummaryFunction::Count:
      return Decimal::fromInteger(count_);
    default:
      return extreme_;
  }
}

}  // namespace sepfmt::host

namespace sepfmt::host {

Summaries::Summaries(const HostReport &report, bool part)
    : groupCount_(report.model().groups.size()) {
  for (const HostField &field : report.fields()) {
    if (field.cell == CellRole::None && field.model->source == FieldSource::Summary) {
      // Fields text, sum, text, count give NoColumn, 0, NoColumn, 1.
      accumulatorOf_.push_back(accumulators_.size());
      accumulators_.emplace_back(field.model->summary, part);
    } else {
      accumulatorOf_.push_back(NoColumn);
    }
  }
}

void Summaries::append(const Summaries &later) {
  // Paired by position, so both sides must come from the same report.
  for (std::size_t i = 0; i < accumulators_.size(); ++i)
    accumulators_[i].append(later.accumulators_[i]);
}

void Summaries::add(std::span<const Record> records, std::uint16_t groupsStarting) {
  for (Accumulator &accumulator : accumulators_) {
    const Summary &summary = accumulator.summary();
    // With 3 groups and 1 starting, only level 3 is above 2 and restarts; with 0 starting, none
    // does. groupsStarting must not exceed groupCount_, or the unsigned subtraction wraps.
    if (summary.scope == SummaryScope::Group && summary.level > groupCount_ - groupsStarting)
      accumulator.reset();
    for (const Record &record : records) accumulator.add(record);
  }
}

}  // namespace sepfmt::host
