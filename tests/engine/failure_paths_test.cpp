// Every way a job can fail part-way: each host callback failing at each of
// its calls, each write coming back short, each module heap request refused.
// The job must stop at once with the status, keep what it wrote, end every
// section it announced and leave nothing behind on the heap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/heap.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using FailurePaths = EngineTest;
using BuildReport = std::function<std::vector<std::uint16_t>(ReportBuilder &)>;

// Record mode with a group, every kind of source, two records.
std::vector<std::uint16_t> recordReport(ReportBuilder &report) {
  report.groupCount(1);
  report.section(LeadingSection).field(RPX_KIND_OTHER, textOnly("L"));
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("H"));
  report.groupHeader(1).field(RPX_KIND_OTHER, textOnly("g"));
  host::MemoryObject &object = report.detail().object();
  object.field(RPX_KIND_TEXT, textOnly("t"));
  // The report text and the formatted text differ, so the output shows which of the two a field
  // was written from.
  object.field(3, textOnly("report 1")).formattedText(textOnly("1,0"));
  object.field(RPX_KIND_DATE, textOnly("report d")).formattedText(textOnly("d"));
  object.field(RPX_KIND_OTHER, textOnly("o"));
  report.groupFooter(1).field(RPX_KIND_OTHER, textOnly("G"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
  // These are the groupsEnded arguments of the two processRecord calls: the first record passes 0,
  // the second 1.
  return {0, 1};
}

// Grid mode: one list per record, with number, text and empty cells.
std::vector<std::uint16_t> gridReport(ReportBuilder &report) {
  report.mode(GridMode);
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("H"));
  host::MemorySection &detail = report.detail();
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
  // The cells below refer to these two detail fields. Each list has two rows, one with a number
  // and a text, one with an empty cell before a text.
  host::MemoryField &number = detail.field(2);
  host::MemoryField &text = detail.field(RPX_KIND_TEXT);
  for (const char *value : {"1,5", "2,5"}) {
    host::MemoryCellList &list = report.cellList(2);
    list.row().cell(number, textOnly(value)).cell(text, textOnly(value));
    list.row().emptyCell().cell(text, textOnly("x"));
  }
  return {0, 0};
}

// One shape of report. The build function fills an empty builder and returns the groupsEnded
// values for runJob; it is called again for each run, so no run sees a report that an earlier one
// has used.
struct Scenario {
  const char *name;
  BuildReport build;
  friend void PrintTo(const Scenario &c, std::ostream *os) { *os << c.name; }
};
const Scenario scenarios[] = {{"record_mode", recordReport}, {"grid_mode", gridReport}};

// The sweeps below run once for each scenario.
class FailureSweeps : public FailurePaths, public ::testing::WithParamInterface<Scenario> {};

// What the undisturbed job did: the yardstick for the failing runs. The counts also set how far
// the sweeps go, since a callback can only be made to fail at a call the clean run reached.
struct CleanRun {
  std::string output;
  std::vector<std::string> writes;
  std::uint32_t counts[host::CallbackCount] = {};
};

CleanRun cleanRun(const BuildReport &build) {
  ReportBuilder report;
  const std::vector<std::uint16_t> records = build(report);
  RecordingJobServices host(report);
  TestFormat format(report.report());
  EXPECT_EQ(runJob(format, host, records), StatusOk);
  CleanRun clean;
  clean.output = host.output();
  clean.writes = host.writes();
  for (std::size_t i = 0; i < host::CallbackCount; ++i) {
    // Indexed by the numeric value of the callback, which the sweeps turn back into a Callback by
    // the same cast.
    clean.counts[i] = host.callCount(static_cast<Callback>(i));
  }
  return clean;
}

// After the call that failed, only the endSection calls of the open sections.
::testing::AssertionResult stoppedAtOnce(const RecordingJobServices &host, Callback failed,
                                         std::uint32_t nth) {
  std::uint32_t seen = 0;
  bool after = false;
  for (const host::HostCall &call : host.calls()) {
    // Tested before the failing call is marked below, so that call itself is not judged, only
    // those after it.
    if (after && call.callback != Callback::EndSection) {
      return ::testing::AssertionFailure()
             << host::callbackName(call.callback) << " after the failure";
    }
    // The count goes up only on calls of the failed callback. With nth 2, the first match makes it
    // 1 and the second sets the mark, whatever other calls lie between.
    if (call.callback == failed && ++seen == nth) after = true;
  }
  return ::testing::AssertionSuccess();
}

TEST_P(FailureSweeps, EveryFailingCallbackStopsTheJobAndKeepsItsOutput) {
  const Scenario &scenario = GetParam();
  const CleanRun clean = cleanRun(scenario.build);
  for (std::size_t which = 0; which < host::CallbackCount; ++which) {
    const auto callback = static_cast<Callback>(which);
    // The results of the two announcements are not examined.
    const bool ignored = callback == Callback::BeginSection || callback == Callback::EndSection;
    // Calls are numbered from 1. A callback that the clean run did not use has a count of 0 and is
    // passed over.
    for (std::uint32_t nth = 1; nth <= clean.counts[which]; ++nth) {
      SCOPED_TRACE(std::string(scenario.name) + ", " + host::callbackName(callback) + " call " +
                   std::to_string(nth));
      ReportBuilder report;
      const std::vector<std::uint16_t> records = scenario.build(report);
      RecordingJobServices host(report);
      // The 9 is the host's own answer and has to come back from runJob unchanged.
      host.failCall(callback, nth, 9);
      TestFormat format(report.report());
      const std::uint16_t status = runJob(format, host, records);
      EXPECT_TRUE(sectionsBalanced(host));
      if (ignored) {
        EXPECT_EQ(status, StatusOk);
        EXPECT_EQ(host.output(), clean.output);
        continue;
      }
      EXPECT_EQ(status, 9);
      // A prefix of the clean output means that what was written before the failure stays and
      // nothing out of place was added. An empty output passes too, as when the very first write
      // fails.
      EXPECT_TRUE(clean.output.starts_with(host.output())) << host.output();
      EXPECT_TRUE(stoppedAtOnce(host, callback, nth));
    }
  }
}

TEST_P(FailureSweeps, EveryWriteReportedShortGivesStatus3) {
  const Scenario &scenario = GetParam();
  const CleanRun clean = cleanRun(scenario.build);
  // The number of writes in the clean run, which is also the length of clean.writes; write nth is
  // therefore the entry at nth - 1.
  const std::uint32_t writes = clean.counts[static_cast<std::size_t>(Callback::WriteOutput)];
  for (std::uint32_t nth = 1; nth <= writes; ++nth) {
    // A count that is too high is refused like one that is too low. For an empty write only the +1
    // can be tried, which reports one byte where none was sent.
    for (int delta : {-1, 1}) {
      if (delta < 0 && clean.writes[nth - 1].empty()) continue;  // nothing to fall short of
      SCOPED_TRACE(std::string(scenario.name) + ", write " + std::to_string(nth) + ", off by " +
                   std::to_string(delta));
      ReportBuilder report;
      const std::vector<std::uint16_t> records = scenario.build(report);
      RecordingJobServices host(report);
      host.offsetWritten(nth, delta);
      TestFormat format(report.report());
      EXPECT_EQ(runJob(format, host, records), StatusShortWrite);
      EXPECT_TRUE(clean.output.starts_with(host.output()));
      EXPECT_TRUE(stoppedAtOnce(host, Callback::WriteOutput, nth));
      EXPECT_TRUE(sectionsBalanced(host));
    }
  }
}

// Refuses request 1 in the first run, request 2 in the next and so on, with a new report, host and
// format each time. Once nth is larger than the number of requests the job makes, nothing is
// refused, the run gives StatusOk and the loop ends.
TEST_P(FailureSweeps, EveryRefusedHeapRequestGivesStatus2AndLeaksNothing) {
  const Scenario &scenario = GetParam();
  const CleanRun clean = cleanRun(scenario.build);
  // Any status but StatusOk would do here; it only lets the loop begin.
  std::uint16_t status = StatusNoMemory;
  std::uint32_t nth = 1;
  for (; status != StatusOk; ++nth) {
    SCOPED_TRACE(std::string(scenario.name) + ", heap request " + std::to_string(nth));
    // Bounds the loop in case no run ever gives StatusOk, for instance when a status other than a
    // refusal keeps coming back.
    ASSERT_LT(nth, 200u) << "the job never completes";
    ReportBuilder report;
    const std::vector<std::uint16_t> records = scenario.build(report);
    RecordingJobServices host(report);
    // Counted before the format exists and compared after its scope has closed, so blocks held by
    // the format must be released by its destructor at the latest.
    const std::uint32_t before = platform::heapLiveBlocks();
    {
      TestFormat format(report.report());
      // Armed after the format is made, so that nth counts the requests of the job and not those
      // of the constructor. It is disarmed before the destructor runs.
      platform::heapFailAt(nth);
      status = runJob(format, host, records);
      platform::heapFailAt(0);
    }
    EXPECT_EQ(platform::heapLiveBlocks(), before);
    EXPECT_TRUE(sectionsBalanced(host));
    if (status == StatusOk) {
      EXPECT_EQ(host.output(), clean.output);
    } else {
      EXPECT_EQ(status, StatusNoMemory);
      EXPECT_TRUE(clean.output.starts_with(host.output()));
    }
  }
  // The increment also runs after the round that succeeds. A job without heap requests would
  // succeed at 1 and leave nth at 2; one refusal makes it 3.
  EXPECT_GT(nth, 2u) << "some request was refused before the job completed";
}

INSTANTIATE_TEST_SUITE_P(FailurePaths, FailureSweeps, ::testing::ValuesIn(scenarios), RowName());

// The act brings the format into a state without a running job and returns the status of the one
// call that must be refused; statuses on the way there are checked inside it.
struct OutsideJobCase {
  const char *name;
  std::function<std::uint16_t(TestFormat &, RecordingJobServices &, ReportBuilder &)> act;
  friend void PrintTo(const OutsideJobCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<OutsideJobCase> outsideJobCases() {
  return {
      {"a_record_before_any_job", [](TestFormat &format, RecordingJobServices &,
                                     ReportBuilder &) { return format.processRecord(0, 0); }},
      {"a_record_after_the_job_ended",
       [](TestFormat &format, RecordingJobServices &host, ReportBuilder &) {
         EXPECT_EQ(runJob(format, host, {}), StatusOk);
         return format.processRecord(0, 0);
       }},
      {"a_record_after_a_start_without_its_group_table",
       [](TestFormat &format, RecordingJobServices &host, ReportBuilder &) {
         // The first heap request of startJob is refused, so the record that follows meets a job
         // that did not start.
         platform::heapFailAt(1);
         EXPECT_EQ(format.startJob(host.services()), StatusNoMemory);
         return format.processRecord(0, 0);
       }},
      {"a_record_after_a_start_that_missed_a_group_footer",
       [](TestFormat &format, RecordingJobServices &host, ReportBuilder &report) {
         report.groupCount(2);
         report.groupFooter(2);
         EXPECT_EQ(format.startJob(host.services()), StatusNullPointer);
         return format.processRecord(1, 0);
       }},
      {"a_second_end_of_a_grid_job",
       [](TestFormat &format, RecordingJobServices &host, ReportBuilder &report) {
         report.mode(GridMode);
         // With no entries the job is started and ended without a record, and the call below is
         // its second end.
         EXPECT_EQ(runJob(format, host, {}), StatusOk);
         return format.endJob();
       }},
  };
}

class CallsOutsideAStartedJob : public FailurePaths,
                                public ::testing::WithParamInterface<OutsideJobCase> {};

TEST_P(CallsOutsideAStartedJob, AreRefused) {
  const OutsideJobCase &c = GetParam();
  ReportBuilder report(0, 1);
  addRequiredSections(report);
  report.groupHeader(1);
  report.groupFooter(1);
  RecordingJobServices host(report);
  // The format is made before the act runs, and some acts still change the mode or the groups of
  // the report. Those changes have to be seen by startJob, not only by the constructor.
  TestFormat format(report.report());
  EXPECT_EQ(c.act(format, host, report), StatusNullPointer);
}

INSTANTIATE_TEST_SUITE_P(FailurePaths, CallsOutsideAStartedJob,
                         ::testing::ValuesIn(outsideJobCases()), RowName());

// The output is what the host had received when the null member was met, which tells how early
// each one is noticed.
struct MissingCallbackCase {
  const char *name;
  std::function<void(JobServices &)> remove;
  const char *output;
  friend void PrintTo(const MissingCallbackCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<MissingCallbackCase> missingCallbackCases() {
  // The header's "h" comes from getReportText, so without that callback nothing is written. The
  // detail field goes by value, so a missing getFieldValue or formatValue is met only after "h". A
  // missing endSection stops the record before any text, although its first call would come after
  // the header's fields.
  return {
      {"writeoutput", [](JobServices &job) { job.writeOutput = nullptr; }, ""},
      {"getreporttext", [](JobServices &job) { job.getReportText = nullptr; }, ""},
      {"getfieldvalue", [](JobServices &job) { job.getFieldValue = nullptr; }, "h"},
      {"formatvalue", [](JobServices &job) { job.formatValue = nullptr; }, "h"},
      {"beginsection", [](JobServices &job) { job.beginSection = nullptr; }, ""},
      {"endsection", [](JobServices &job) { job.endSection = nullptr; }, ""},
  };
}

class MissingCallbacks : public FailurePaths,
                         public ::testing::WithParamInterface<MissingCallbackCase> {};

TEST_P(MissingCallbacks, AreMissingMembers) {
  const MissingCallbackCase &c = GetParam();
  ReportBuilder report;
  // Kind 1 takes the value path, the only one here that needs getFieldValue and formatValue.
  addRequiredSections(report).field(1, textOnly("5"));
  RecordingJobServices host(report);
  c.remove(host.record());
  TestFormat format(report.report());
  // A null callback does not stop startJob; the first record is what reports it.
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.processRecord(0, 0), StatusNullPointer);
  EXPECT_EQ(host.output(), c.output);
}

INSTANTIATE_TEST_SUITE_P(FailurePaths, MissingCallbacks,
                         ::testing::ValuesIn(missingCallbackCases()), RowName());

}  // namespace
}  // namespace sepfmt::testing
