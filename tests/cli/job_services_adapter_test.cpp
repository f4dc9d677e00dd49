// The record the adapter fills, called as the plug-in calls it: each
// callback reaches its member with the host as context, and an exception
// in a member becomes the host's status instead of crossing the record.
#include "host/core/job_services_adapter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sepfmt::host {
namespace {

// Fills a callback record from a fake host and calls it with that host as context. The fake's
// members log their name and return values built from their arguments, so a call wired to the
// wrong member, or an argument that gets lost, shows up in the log, the status or an out
// parameter. With the throw switch on, the same calls must come back as the host's own failure
// status. The log, the switch and the failure count are public so that the tests can set and read
// them.
class ThrowingHost {
 public:
  // Differs from the 0, 3 and 43 that the first test expects, so 77 can only come from
  // callbackFailed.
  static constexpr std::uint16_t FailedStatus = 77;

  std::string calls;
  bool throwing = false;
  int failures = 0;

 private:
  // The callbacks are private, so the adapter can name them only through this friendship.
  friend struct sepfmt::host::JobServicesAdapter;
  std::uint16_t beginSection(const SectionInfo *, std::uint16_t atBoundary) {
    return answer("begin", atBoundary);
  }
  // Writes the log itself instead of going through answer(), which may throw: an exception leaving
  // a noexcept function would end the process.
  std::uint16_t endSection() noexcept {
    calls += "end ";
    return 0;
  }
  std::uint16_t getReportText(const FieldItem *, const FormattedText **, std::uint16_t *) {
    return answer("text", 0);
  }
  std::uint16_t getFieldValue(const FieldItem *, std::uintptr_t *valueOut, std::uint16_t *) {
    *valueOut = 42;
    return answer("value", 0);
  }
  // Returns the sum of two arguments, so one status shows that both arrived.
  std::uint16_t formatValue(const FieldItem *, const void *, std::uint16_t reserved,
                            std::uintptr_t value, const FormattedText **) {
    return answer("format", static_cast<std::uint16_t>(value + reserved));
  }
  std::uint16_t getCellList(const CellList **listOut) {
    *listOut = nullptr;
    return answer("cells", 0);
  }
  std::uint16_t writeOutput(std::uint32_t length, std::uint16_t *writtenOut, const void *) {
    *writtenOut = static_cast<std::uint16_t>(length);
    return answer("write", 0);
  }
  std::uint16_t callbackFailed() noexcept {
    ++failures;
    return FailedStatus;
  }

  // Throws before it logs, so a call that failed leaves no name in the log.
  std::uint16_t answer(const char *name, std::uint16_t status) {
    if (throwing) throw std::runtime_error(name);
    calls += std::string(name) + " ";
    return status;
  }
};

TEST(JobServicesAdapter, FillsTheRecordAndForwardsEveryCallbackToItsMember) {
  ThrowingHost host;
  JobServices record;
  record.reserved0[0] = 0xAA;  // every member is set, the reserved bytes to 0
  JobServicesAdapter::fill(record, host, RPX_JOB_JOINED_WRITES);
  EXPECT_EQ(record.size, sizeof(JobServices));
  EXPECT_EQ(record.hostContext, &host);
  EXPECT_EQ(record.capabilities, std::uint32_t{RPX_JOB_JOINED_WRITES});
  EXPECT_EQ(record.reserved0[0], 0);

  std::uintptr_t value = 0;
  std::uint16_t written = 0;
  // The list starts out non-null, so finding nullptr afterwards proves that getCellList wrote
  // through the pointer.
  const CellList stale{};
  const CellList *list = &stale;
  EXPECT_EQ(record.beginSection(&host, nullptr, 3), 3);
  EXPECT_EQ(record.endSection(&host), 0);
  EXPECT_EQ(record.getReportText(&host, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record.getFieldValue(&host, nullptr, &value, nullptr), 0);
  // The value 42 stored by getFieldValue plus the reserved argument 1 gives 43.
  EXPECT_EQ(record.formatValue(&host, nullptr, nullptr, 1, value, nullptr), 43);
  EXPECT_EQ(record.getCellList(&host, &list), 0);
  EXPECT_EQ(record.writeOutput(&host, 5, &written, "abcde"), 0);
  EXPECT_EQ(host.calls, "begin end text value format cells write ");
  EXPECT_EQ(value, 42u);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(written, 5);
}

TEST(JobServicesAdapter, AnExceptionInAMemberAnswersTheHostsFailureStatus) {
  ThrowingHost host;
  JobServices record;
  JobServicesAdapter::fill(record, host, 0);
  host.throwing = true;
  std::uintptr_t value = 0;
  std::uint16_t written = 0;
  const CellList *list = nullptr;
  EXPECT_EQ(record.beginSection(&host, nullptr, 0), ThrowingHost::FailedStatus);
  EXPECT_EQ(record.getReportText(&host, nullptr, nullptr, nullptr), ThrowingHost::FailedStatus);
  EXPECT_EQ(record.getFieldValue(&host, nullptr, &value, nullptr), ThrowingHost::FailedStatus);
  EXPECT_EQ(record.formatValue(&host, nullptr, nullptr, 0, 0, nullptr), ThrowingHost::FailedStatus);
  EXPECT_EQ(record.getCellList(&host, &list), ThrowingHost::FailedStatus);
  EXPECT_EQ(record.writeOutput(&host, 1, &written, "x"), ThrowingHost::FailedStatus);
  // One failure for each of the six calls above; endSection has not been called yet.
  EXPECT_EQ(host.failures, 6);
  EXPECT_EQ(record.endSection(&host), 0);  // noexcept: called as it is
  // The six calls that threw logged nothing, so only endSection's entry is there.
  EXPECT_EQ(host.calls, "end ");
}

}  // namespace
}  // namespace sepfmt::host
