// The plan a job makes at its start against the full walk: on every report
// below, clean and with each host call failing, each write short, each
// field answered without a text, in both output forms and both quoting
// forms, the two give the same status, the same host calls in the same
// order with the same arguments, and the same bytes. Reports with a bad
// record have no plan and meet the fault where the walk does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/job_plan.h"
#include "engine_fixture.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using PlannedWalk = EngineTest;
using BuildReport = std::function<std::vector<std::uint16_t>(ReportBuilder &)>;

// The widest report that can still be planned: two group levels, a text in each section, and one
// object mixing kinds, report texts, formatted texts and a field with no report text, with an
// invisible section and an empty text besides. Whatever source the walk picks for a value, the
// plan has to pick the same one.
std::vector<std::uint16_t> everySource(ReportBuilder &report) {
  report.groupCount(2);
  report.section(LeadingSection).field(RPX_KIND_OTHER, textOnly("L"));
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("H"));
  report.groupHeader(1).field(RPX_KIND_TEXT, textOnly("g1"));
  report.groupHeader(2).field(RPX_KIND_OTHER, textOnly("g2")).skip();
  host::MemoryObject &object = report.detail(2).object();
  object.field(RPX_KIND_TEXT, textOnly("t,\"x"));
  // Report text and formatted text differ on purpose, here and on the date below, so taking a
  // value from the wrong one changes the bytes and not just the call list.
  object.field(3, textOnly("1,234")).formattedText(textOnly("5,678"));
  object.field(RPX_KIND_DATE, textOnly("d")).formattedText(textOnly("2024-01-02"));
  object.field(RPX_KIND_OTHER, textOnly("=o"));
  object.field(RPX_KIND_MEMO).nullReportText();
  report.detail().object().field(RPX_KIND_OTHER, textOnly(""));
  report.groupFooter(2).field(RPX_KIND_OTHER, textOnly("G2"));
  report.groupFooter(1).field(6, textOnly("1,5"));
  report.section(ClosingSection).visible(0).field(RPX_KIND_OTHER, textOnly("c"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
  report.section(TrailingSection).field(RPX_KIND_OTHER, textOnly("T"));
  // Each builder fills the report and returns the numbers that runWith passes on to runJob as the
  // job's records.
  return {0, 1, 2, 0};
}

// Only the detail section is hidden, since that is the section addRequiredSections returns; the
// group header and footer stay visible around it. Hiding a section does not cost the report its
// plan.
std::vector<std::uint16_t> hiddenDetails(ReportBuilder &report) {
  report.groupCount(1);
  addRequiredSections(report).visible(0).field(RPX_KIND_OTHER, textOnly("d"));
  report.groupHeader(1).field(RPX_KIND_OTHER, textOnly("g"));
  report.groupFooter(1).field(RPX_KIND_OTHER, textOnly("G"));
  return {0, 0, 1, 0, 1};
}

// A header whose only field is skipped and a footer with no field at all are still well-formed, so
// this report is expected to have a plan.
std::vector<std::uint16_t> emptyLines(ReportBuilder &report) {
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("h")).skip();
  report.detail(0).field(RPX_KIND_OTHER, textOnly("never"));
  report.section(FooterSection);
  return {0, 0};
}

// Bad records: the plan refuses them, the full walk meets each fault.
std::vector<std::uint16_t> fieldWithoutFormatSpec(ReportBuilder &report) {
  host::MemorySection &detail = addRequiredSections(report);
  detail.field(RPX_KIND_OTHER, textOnly("a"));
  // The field is skipped as well, yet the report is still expected to have no plan: skipping a
  // field does not excuse a missing format spec.
  detail.field(RPX_KIND_OTHER, textOnly("b")).skip().record().formatSpec = nullptr;
  return {0, 0};
}

std::vector<std::uint16_t> nullObject(ReportBuilder &report) {
  addRequiredSections(report).field(RPX_KIND_OTHER, textOnly("a"));
  report.detail().nullObject();
  return {0};
}

std::vector<std::uint16_t> nullFieldEntry(ReportBuilder &report) {
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("h"));
  host::MemoryObject &object = report.detail().object();
  object.field(RPX_KIND_OTHER, textOnly("a"));
  object.nullField();
  report.section(FooterSection);
  return {0};
}

std::vector<std::uint16_t> objectWithoutAuxItems(ReportBuilder &report) {
  // The pointer is cleared after the items are added, so that the record is broken in this one
  // place only.
  addRequiredSections(report).object().auxItems(2).record().auxItems = nullptr;
  return {0};
}

// The counterpart of nullObject: the same kind of fault, but in an invisible section. Here the
// report keeps its plan, so the checks at the job's start must not refuse a report for what an
// invisible section holds.
std::vector<std::uint16_t> brokenButInvisible(ReportBuilder &report) {
  addRequiredSections(report).field(RPX_KIND_OTHER, textOnly("d"));
  report.section(TrailingSection).visible(0).nullObject();
  return {0, 0};
}

struct Fixture {
  const char *name;
  BuildReport build;
  bool planned;  // whether the report passes the job start's checks
  // gtest finds this through the argument's type and prints the row's name in failure messages
  // instead of the raw bytes of the struct.
  friend void PrintTo(const Fixture &c, std::ostream *os) { *os << c.name; }
};

const Fixture fixtures[] = {
    {"every_source", everySource, true},
    {"hidden_details", hiddenDetails, true},
    {"empty_lines", emptyLines, true},
    {"a_field_without_format_spec", fieldWithoutFormatSpec, false},
    {"a_null_object", nullObject, false},
    {"a_null_field_entry", nullFieldEntry, false},
    {"an_object_without_aux_items", objectWithoutAuxItems, false},
    {"broken_but_invisible", brokenButInvisible, true},
};

// What one run leaves behind, held as plain values because the report and host it came from are
// gone when runWith returns. Status, output and calls are compared between runs; counts only tells
// the test how many faults there are to try.
struct WalkRun {
  std::uint16_t status = 0;
  std::string output;
  std::vector<std::string> calls;
  std::uint32_t counts[host::CallbackCount] = {};
};

// A call with its records named by the order they first appear in the
// run, as two runs build their reports at different addresses.
std::string describe(const host::HostCall &call, std::map<const void *, std::size_t> &names) {
  const auto name = [&names](const void *record) {
    if (record == nullptr) return std::string("-");
    // A record seen for the first time gets the map's size before the insertion, so the first is 0
    // and the next 1; emplace leaves a known record alone and returns its old number. The map must
    // therefore be fresh for each run and shared by all calls of that run.
    return std::to_string(names.emplace(record, names.size()).first->second);
  };
  return std::string(host::callbackName(call.callback)) + " " + name(call.section) + "/" +
         std::to_string(call.atBoundary) + " " + name(call.field) + " " + name(call.spec) + " [" +
         call.data + "] " + std::to_string(call.status);
}

using Fault = std::function<void(RecordingJobServices &)>;

// Report, host and format are built anew for each run, so call numbers count from the run's own
// start. The fault and byPlan must both be set before runJob, because the plan is made when the
// job starts.
WalkRun runWith(const Fixture &fixture, bool byPlan, Form form, std::uint16_t extensions,
                const Fault &fault) {
  ReportBuilder report;
  const std::vector<std::uint16_t> records = fixture.build(report);
  RecordingJobServices host(report);
  host.askFor(form == Form::Joined ? std::uint32_t{RPX_JOB_JOINED_WRITES} : 0u);
  fault(host);
  TestFormat format(report.report());
  format.byPlan = byPlan;
  format.setExtensionBits(extensions);
  WalkRun run;
  run.status = runJob(format, host, records);
  // The choice of plan or walk is checked only after a successful run; a job stopped by a host
  // fault or a bad record may have ended before that choice was made.
  if (byPlan && run.status == StatusOk) {
    EXPECT_EQ(format.walksByPlan(), fixture.planned) << "after the job's start";
  }
  run.output = host.output();
  std::map<const void *, std::size_t> names;
  for (const host::HostCall &call : host.calls()) run.calls.push_back(describe(call, names));
  for (std::size_t i = 0; i < host::CallbackCount; ++i) {
    run.counts[i] = host.callCount(static_cast<Callback>(i));
  }
  return run;
}

class PlanAgainstWalk : public PlannedWalk, public ::testing::WithParamInterface<Fixture> {};

TEST_P(PlanAgainstWalk, GivesTheSameCallsAndBytesFaultByFault) {
  const Fixture &fixture = GetParam();
  for (const Form form : {Form::Pieces, Form::Joined}) {
    for (const std::uint16_t extensions :
         {std::uint16_t{0}, std::uint16_t{Standard}, std::uint16_t(Standard | Guard)}) {
      const Fault none = [](RecordingJobServices &) {};
      // The clean full walk shows how often each callback is called, and so which faults can occur
      // at all. A callback that is not called adds no row.
      const WalkRun clean = runWith(fixture, false, form, extensions, none);
      std::vector<std::pair<std::string, Fault>> faults = {{"none", none}};
      for (std::size_t which = 0; which < host::CallbackCount; ++which) {
        const auto callback = static_cast<Callback>(which);
        // Calls are numbered from 1. Two WriteOutput calls in the clean run, for example, give
        // four rows: call 1 failing, call 1 short, call 2 failing, call 2 short.
        for (std::uint32_t nth = 1; nth <= clean.counts[which]; ++nth) {
          // The lambdas capture by value because they run after these loops have ended, when
          // callback and nth no longer exist.
          faults.emplace_back(std::string(host::callbackName(callback)) + " " + std::to_string(nth),
                              [=](RecordingJobServices &host) { host.failCall(callback, nth, 9); });
          if (callback == Callback::WriteOutput) {
            faults.emplace_back("short write " + std::to_string(nth),
                                [=](RecordingJobServices &host) { host.offsetWritten(nth, 1); });
          }
          if (callback == Callback::GetReportText || callback == Callback::FormatValue) {
            faults.emplace_back(
                std::string("null ") + host::callbackName(callback) + " " + std::to_string(nth),
                [=](RecordingJobServices &host) { host.answerNull(callback, nth); });
          }
        }
      }
      for (const auto &[name, fault] : faults) {
        SCOPED_TRACE(std::string(form == Form::Joined ? "joined, " : "pieces, ") +
                     (extensions == 0          ? "usual, "
                      : extensions == Standard ? "standard, "
                                               : "guarded, ") +
                     name);
        // Both runs are armed with the same fault by call number, so it strikes at the same place
        // only while the two make the same calls in the same order.
        const WalkRun walked = runWith(fixture, false, form, extensions, fault);
        const WalkRun planned = runWith(fixture, true, form, extensions, fault);
        EXPECT_EQ(planned.status, walked.status);
        EXPECT_EQ(planned.output, walked.output);
        EXPECT_EQ(planned.calls, walked.calls);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PlannedWalk, PlanAgainstWalk, ::testing::ValuesIn(fixtures), RowName());

// A report of as many fields as the plan holds is planned; one more takes
// the full walk. Both write what the walk writes.
TEST_F(PlannedWalk, ThePlansRoomDecidesAndTheBytesStay) {
  // addRequiredSections brings one header and one footer field of its own, the h and f in the last
  // test's output. With them the first count fills the plan exactly and the second is one field
  // over.
  for (const std::size_t count :
       {engine::JobPlan::MostFields - 2, engine::JobPlan::MostFields - 1}) {
    for (const Form form : {Form::Pieces, Form::Joined}) {
      SCOPED_TRACE(std::to_string(count) + " detail fields, " +
                   (form == Form::Joined ? "joined" : "pieces"));
      const Fixture wide{"wide",
                         [count](ReportBuilder &report) {
                           host::MemorySection &detail = addRequiredSections(report);
                           for (std::size_t field = 0; field < count; ++field) {
                             // The steps of two and three pair both kinds with both texts within
                             // every six fields: field 0 is a text with 1,234, field 1 a number
                             // with x, field 2 a text with x, field 3 a number with 1,234.
                             detail.field(field % 2 == 0 ? RPX_KIND_TEXT : 3,
                                          textOnly(field % 3 == 0 ? "1,234" : "x"));
                           }
                           return std::vector<std::uint16_t>{0, 0};
                         },
                         count + 2 <= engine::JobPlan::MostFields};
      const Fault none = [](RecordingJobServices &) {};
      const WalkRun walked = runWith(wide, false, form, 0, none);
      const WalkRun planned = runWith(wide, true, form, 0, none);
      // Success is required here, as runWith compares walksByPlan with the expected choice only
      // for a planned run that succeeded.
      EXPECT_EQ(planned.status, StatusOk);
      EXPECT_EQ(planned.output, walked.output);
      EXPECT_EQ(planned.calls, walked.calls);
    }
  }
}

// A flag changed between records changes the fields' source at once.
TEST_F(PlannedWalk, AFormatFlagChangedDuringTheJobIsFollowed) {
  ReportBuilder report;
  addRequiredSections(report).field(3, textOnly("1,234")).formattedText(textOnly("99"));
  RecordingJobServices host(report);
  TestFormat format(report.report());
  format.setSameNumberFormats(1);
  // The job is driven by hand instead of through runJob, so that the flag can change between two
  // records of one job. The plan is made here, while the flag is still 1.
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_TRUE(format.walksByPlan());
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  format.setSameNumberFormats(0);
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  // With the flag at 1 the first record takes the report text and drops its thousands comma, 1,234
  // becoming 1234; with it at 0 the second takes the formatted text, 99. A plan that had fixed the
  // source at the start would write 1234 twice.
  EXPECT_EQ(host.output(), "h,1234,f\r\nh,99,f\r\n");
}

}  // namespace
}  // namespace sepfmt::testing
