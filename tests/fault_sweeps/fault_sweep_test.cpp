// Fault sweeps over whole exports through the fault-injection plug-in, in
// each format and both modes, written piece by piece and in joined writes:
// every module heap request refused in turn, every host callback failing at
// each of its calls, every write reported one byte short or long. Each
// export must end with the status of its failure, have written an unchanged
// prefix of the good output, close every section it opened, and leave the
// module heap as it found it. A fault that both forms meet must end both
// with the same status and the same bytes at the destination.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "whole_export.h"

namespace sepfmt::test {

void PrintTo(const ExportScenario &scenario, std::ostream *os) {
  *os << scenario.name;
}

namespace {

using host::Callback;
using host::HostCall;
using host::RecordingJobServices;
using host::ReportBuilder;

// A status no part of the plug-in makes: a host's own.
constexpr std::uint16_t HostStatus = 9;

// How the host asks the plug-in to write.
enum class Form : std::uint8_t { Pieces, Joined };
constexpr Form BothForms[] = {Form::Pieces, Form::Joined};

const char *formName(Form form) {
  return form == Form::Joined ? "joined writes" : "piece by piece";
}

// What a faulted export ended with.
struct Outcome {
  std::uint16_t status = StatusOk;
  std::string output;
};

const ExportScenario scenarios[] = {
    {"csv_records", RPX_FORMAT_CSV, false, commaTabBlock(0, 1)},
    {"tsv_records", RPX_FORMAT_TSV, false, commaTabBlock(1, 1)},
    {"chr_records_from_the_dialogs", RPX_FORMAT_CHR, false, {}},
    {"csv_grid_from_the_dialogs", RPX_FORMAT_CSV, true, {}},
    {"tsv_grid", RPX_FORMAT_TSV, true, commaTabBlock(0, 0)},
    {"chr_grid", RPX_FORMAT_CHR, true, charSepBlock(" | ", '\'', 0, 0)},
};

// Every beginSection is followed by its endSection, in order.
::testing::AssertionResult sectionsBalanced(const RecordingJobServices &host) {
  int open = 0;
  for (const HostCall &call : host.calls()) {
    if (call.callback == Callback::BeginSection) ++open;
    if (call.callback == Callback::EndSection && --open < 0) {
      return ::testing::AssertionFailure() << "endSection without beginSection";
    }
  }
  if (open != 0) return ::testing::AssertionFailure() << open << " sections left open";
  return ::testing::AssertionSuccess();
}

// After the nth call of the callback, only the endSection calls of the open
// sections; in joined writes then the hand-over of what came before the
// failure, unless the failure was a write.
::testing::AssertionResult stoppedAtOnce(const RecordingJobServices &host, Callback failed,
                                         std::uint32_t nth, Form form) {
  const bool handsOver = form == Form::Joined && failed != Callback::WriteOutput;
  std::uint32_t seen = 0;
  bool after = false;
  bool handingOver = false;
  for (const HostCall &call : host.calls()) {
    if (after) {
      if (handsOver && call.callback == Callback::WriteOutput) {
        handingOver = true;
      } else if (call.callback != Callback::EndSection || handingOver) {
        return ::testing::AssertionFailure()
               << host::callbackName(call.callback) << " after the failure";
      }
    }
    if (call.callback == failed && ++seen == nth) after = true;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isPrefixOf(const std::string &written, const std::string &good) {
  if (good.starts_with(written)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "[" << written << "] is no prefix of [" << good << "]";
}

class FaultSweep : public FaultPluginTest, public ::testing::WithParamInterface<ExportScenario> {
 protected:
  struct GoodExport {
    std::string output;
    std::vector<std::string> writes;
    std::uint32_t calls[host::CallbackCount] = {};
    std::uint32_t heapRequests = 0;
    // Of them, those made up to the end of RPXSTARTJOB.
    std::uint32_t heapRequestsThroughStart = 0;
    int dialogsShown = 0;
  };

  void SetUp() override {
    FaultPluginTest::SetUp();
    if (HasFatalFailure()) return;
    heapRequests_ =
        reinterpret_cast<SepfmtTestHeapRequestsFn>(plugin().symbol("SEPFMTTEST_HEAPREQUESTS"));
    ASSERT_NE(heapRequests_, nullptr);
    // The exports start and stop the module themselves. What a stopped
    // module keeps is the start value of the heap.
    ASSERT_EQ(plugin().terminate(), StatusOk);
    ASSERT_EQ(plugin().initialize(0), StatusOk);
    ASSERT_EQ(plugin().terminate(), StatusOk);
    heldWhenStopped_ = plugin().liveBlocks();
    records_ = buildScenarioReport(exportReport_, GetParam().gridMode);
    for (const Form form : BothForms) good(form) = goodExport(form);
    EXPECT_EQ(good(Form::Joined).output, good(Form::Pieces).output);
  }

  void TearDown() override {
    if (loaded() && plugin().hasHeapHooks()) plugin().initialize(0);  // for the fixture's stop
    FaultPluginTest::TearDown();
  }

  ExportResult run(RecordingJobServices &host, Form form,
                   const std::function<void(const char *)> &afterStep = {}) {
    host.askFor(form == Form::Joined ? RPX_JOB_JOINED_WRITES : 0);
    return runWholeExport(plugin(), GetParam(), exportReport_, records_, host, afterStep);
  }

  GoodExport goodExport(Form form) {
    RecordingJobServices host(exportReport_);
    GoodExport good;
    const std::uint32_t before = heapRequests_();
    const ExportResult result = run(host, form, [&](const char *step) {
      if (std::string(step) == "start") good.heapRequestsThroughStart = heapRequests_() - before;
    });
    EXPECT_EQ(result.status, StatusOk) << result.failedStep;
    good.heapRequests = heapRequests_() - before;
    good.output = host.output();
    good.writes = host.writes();
    good.dialogsShown = result.dialogsShown;
    for (std::size_t i = 0; i < host::CallbackCount; ++i) {
      good.calls[i] = host.callCount(static_cast<Callback>(i));
    }
    EXPECT_FALSE(good.output.empty());
    return good;
  }

  // After a failed export and one clean start and stop, which replaces
  // whatever the failed start left of the module-wide texts, the heap holds
  // what it held before.
  void expectNothingLeft() {
    ASSERT_EQ(plugin().initialize(0), StatusOk);
    ASSERT_EQ(plugin().terminate(), StatusOk);
    EXPECT_EQ(plugin().liveBlocks(), heldWhenStopped_) << "module heap blocks left behind";
  }

  GoodExport &good(Form form) { return good_[static_cast<std::size_t>(form)]; }
  std::uint32_t callCount(Form form, Callback callback) {
    return good(form).calls[static_cast<std::size_t>(callback)];
  }

  // The export with the nth heap request refused.
  Outcome refuseHeapRequest(Form form, std::uint32_t nth) {
    SCOPED_TRACE(std::string(formName(form)) + ", heap request " + std::to_string(nth));
    const GoodExport &expected = good(form);
    RecordingJobServices host(exportReport_);
    plugin().failHeapAt(nth);
    const ExportResult result = run(host, form);
    plugin().failHeapAt(0);
    EXPECT_TRUE(sectionsBalanced(host));
    if (result.status == StatusOk) {
      EXPECT_EQ(host.output(), expected.output);
      // Before the last request, only a dialog that could not be built lets
      // the export go on: it counts as accepted as it stood.
      if (nth <= expected.heapRequests) {
        EXPECT_LT(result.dialogsShown, expected.dialogsShown);
      }
    } else {
      EXPECT_EQ(result.status, StatusNoMemory) << result.failedStep;
      EXPECT_TRUE(isPrefixOf(host.output(), expected.output));
    }
    expectNothingLeft();
    return {result.status, host.output()};
  }

  // The export with the nth call of the callback failing.
  Outcome failCallback(Form form, Callback callback, std::uint32_t nth) {
    SCOPED_TRACE(std::string(formName(form)) + ", " + host::callbackName(callback) + " call " +
                 std::to_string(nth));
    // The plug-in does not look at what the two announcements answer.
    const bool ignored = callback == Callback::BeginSection || callback == Callback::EndSection;
    RecordingJobServices host(exportReport_);
    host.failCall(callback, nth, HostStatus);
    const ExportResult result = run(host, form);
    EXPECT_TRUE(sectionsBalanced(host));
    if (ignored) {
      EXPECT_EQ(result.status, StatusOk) << result.failedStep;
      EXPECT_EQ(host.output(), good(form).output);
    } else {
      EXPECT_EQ(result.status, HostStatus) << result.failedStep;
      EXPECT_TRUE(isPrefixOf(host.output(), good(form).output));
      EXPECT_TRUE(stoppedAtOnce(host, callback, nth, form));
    }
    expectNothingLeft();
    return {result.status, host.output()};
  }

  ReportBuilder exportReport_;
  std::vector<std::uint16_t> records_;

 private:
  SepfmtTestHeapRequestsFn heapRequests_ = nullptr;
  std::uint32_t heldWhenStopped_ = 0;
  GoodExport good_[2];
};

TEST_P(FaultSweep, EveryRefusedHeapRequestEndsTheExportWithStatus2) {
  // Piece by piece, every value that is not a text is joined in a block of
  // its own; joined writes make one request instead, the line buffer, as
  // the last one of the job's start. The requests before it, and those after
  // the job's values, are the same in both forms.
  const GoodExport &pieces = good(Form::Pieces);
  const GoodExport &joined = good(Form::Joined);
  ASSERT_GT(pieces.heapRequests, 3u);
  const std::uint32_t lineBuffer = pieces.heapRequestsThroughStart + 1;
  ASSERT_EQ(joined.heapRequestsThroughStart, lineBuffer);
  const std::uint32_t valueBlocks = pieces.heapRequests - (joined.heapRequests - 1);

  std::vector<Outcome> piecewise(pieces.heapRequests + 2);
  for (std::uint32_t nth = 1; nth <= pieces.heapRequests + 1; ++nth) {
    piecewise[nth] = refuseHeapRequest(Form::Pieces, nth);
  }
  for (std::uint32_t nth = 1; nth <= joined.heapRequests + 1; ++nth) {
    const Outcome outcome = refuseHeapRequest(Form::Joined, nth);
    SCOPED_TRACE("joined writes, heap request " + std::to_string(nth));
    if (nth == lineBuffer) {
      // The job fails to start, before it has written anything.
      EXPECT_EQ(outcome.status, StatusNoMemory);
      EXPECT_EQ(outcome.output, "");
      continue;
    }
    const Outcome &same = piecewise[nth < lineBuffer ? nth : nth - 1 + valueBlocks];
    EXPECT_EQ(outcome.status, same.status);
    EXPECT_EQ(outcome.output, same.output);
  }
}

TEST_P(FaultSweep, EveryFailingCallbackEndsTheExportWithItsStatus) {
  for (std::size_t which = 0; which < host::CallbackCount; ++which) {
    const auto callback = static_cast<Callback>(which);
    if (callback == Callback::WriteOutput) {
      // The forms differ in their writes, so each fails its own.
      for (const Form form : BothForms) {
        for (std::uint32_t nth = 1; nth <= callCount(form, callback); ++nth) {
          failCallback(form, callback, nth);
        }
      }
      continue;
    }
    // Every other call is the same in both forms, and so is its failure.
    ASSERT_EQ(callCount(Form::Joined, callback), callCount(Form::Pieces, callback))
        << host::callbackName(callback);
    for (std::uint32_t nth = 1; nth <= callCount(Form::Pieces, callback); ++nth) {
      const Outcome pieces = failCallback(Form::Pieces, callback, nth);
      const Outcome joined = failCallback(Form::Joined, callback, nth);
      SCOPED_TRACE(std::string(host::callbackName(callback)) + " call " + std::to_string(nth));
      EXPECT_EQ(joined.status, pieces.status);
      EXPECT_EQ(joined.output, pieces.output);
    }
  }
}

TEST_P(FaultSweep, EveryWriteReportedShortOrLongEndsTheExportWithStatus3) {
  for (const Form form : BothForms) {
    const GoodExport &expected = good(form);
    const std::uint32_t writes = callCount(form, Callback::WriteOutput);
    ASSERT_GT(writes, 0u);
    for (std::uint32_t nth = 1; nth <= writes; ++nth) {
      for (int delta : {-1, 1}) {
        if (delta < 0 && expected.writes[nth - 1].empty()) continue;  // nothing to fall short of
        SCOPED_TRACE(std::string(formName(form)) + ", write " + std::to_string(nth) + " off by " +
                     std::to_string(delta));
        RecordingJobServices host(exportReport_);
        host.offsetWritten(nth, delta);
        const ExportResult result = run(host, form);
        EXPECT_EQ(result.status, StatusShortWrite) << result.failedStep;
        EXPECT_TRUE(isPrefixOf(host.output(), expected.output));
        EXPECT_TRUE(stoppedAtOnce(host, Callback::WriteOutput, nth, form));
        EXPECT_TRUE(sectionsBalanced(host));
        expectNothingLeft();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WholeExports, FaultSweep, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<ExportScenario> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sepfmt::test
