#include "host/driver/summary.h"

namespace sepfmt::host {

void Accumulator::reset() {
  sum_ = Decimal();
  count_ = 0;
  extreme_ = std::monostate{};
}

void Accumulator::add(const Record &record) {
  if (summary_.column == NoColumn) {
    ++count_;
    return;
  }
  const Value &value = record[summary_.column];
  if (isNull(value)) return;
  ++count_;
  switch (summary_.function) {
    case SummaryFunction::Sum:
      sum_ = sum_ + std::get<Decimal>(value);
      break;
    case SummaryFunction::Count:
      break;
    case SummaryFunction::Minimum:
      if (isNull(extreme_) || compareValues(value, extreme_) < 0) extreme_ = value;
      break;
    case SummaryFunction::Maximum:
      if (isNull(extreme_) || compareValues(value, extreme_) > 0) extreme_ = value;
      break;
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

Summaries::Summaries(const HostReport &report) : groupCount_(report.model().groups.size()) {
  for (const HostField &field : report.fields()) {
    if (field.cell == CellRole::None && field.model->source == FieldSource::Summary) {
      accumulatorOf_.push_back(accumulators_.size());
      accumulators_.emplace_back(field.model->summary);
    } else {
      accumulatorOf_.push_back(NoColumn);
    }
  }
}

void Summaries::add(std::span<const Record> records, std::uint16_t groupsStarting) {
  for (Accumulator &accumulator : accumulators_) {
    const Summary &summary = accumulator.summary();
    if (summary.scope == SummaryScope::Group && summary.level > groupCount_ - groupsStarting)
      accumulator.reset();
    for (const Record &record : records) accumulator.add(record);
  }
}

}  // namespace sepfmt::host
