// The first record whose group key came back after its group ended, and
// how many did: said once when the job ends.
#pragma once

#include <string>

#include "host/driver/group_keys.h"
#include "host/driver/job_listeners.h"

namespace sepfmt::host {

class GroupOrderWarning {
 public:
  explicit GroupOrderWarning(const ReportModel &model) : model_(model), check_(model.groups) {}

  // `record` (data record `number`, from 1) begins the groups of the
  // innermost `groupsStarting` levels.
  void check(const Record &record, std::uint16_t groupsStarting, unsigned long long number);
  void report(const WarningListener &warn) const;

 private:
  const ReportModel &model_;
  GroupOrderCheck check_;
  unsigned long long count_ = 0;
  std::string first_;
};

}  // namespace sepfmt::host
