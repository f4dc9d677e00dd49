// What an export job tells its caller while it runs and at its end.
#pragma once

#include <functional>
#include <string>

namespace sepfmt::host {

// Called after every report record (or run of records) with the count so
// far and how far the data has been read (0 to 1, negative when unknown).
using ProgressListener = std::function<void(unsigned long long records, double fraction)>;

// What an export may need a word about though it succeeds, each said once
// at the end of the job.
enum class JobWarning {
  GroupOrder,    // a group's key came back after its group ended
  DecimalComma,  // a number's decimal comma was removed with the other commas
};
using WarningListener = std::function<void(JobWarning warning, const std::string &message)>;

// The decimal comma warning, said when the job's host saw one removed.
void warnDecimalComma(const WarningListener &warn);

}  // namespace sepfmt::host
