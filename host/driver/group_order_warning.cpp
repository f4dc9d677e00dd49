/*
 * Keeps the text of the first group that came back and a count of all such records, then joins
 * them into one warning at the end of the job.
 */
#include "host/driver/group_order_warning.h"

#include "host/format/value_text.h"

namespace sepfmt::host {

void GroupOrderWarning::check(const Record &record, std::uint16_t groupsStarting,
                              unsigned long long number) {
  const std::uint16_t level = check_.check(record, groupsStarting);
  if (level == 0) return;
  // Later repeats are only counted, so the key is rendered once, however many records are out of
  // order.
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

void GroupOrderWarning::report(const WarningListener &warn) const {
  if (count_ == 0 || !warn) return;
  // With a count of 3 the text of the first is followed by "(and 2 more)".
  warn(JobWarning::GroupOrder,
       first_ + (count_ > 1 ? " (and " + std::to_string(count_ - 1) + " more)" : "") +
           "; the records must come in group order, or a group's summaries come out split");
}

}  // namespace sepfmt::host
