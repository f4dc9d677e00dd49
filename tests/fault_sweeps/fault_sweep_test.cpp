// Fault sweeps over whole exports through the fault-injection plug-in, in
// each format and both modes: every module heap request refused in turn,
// every host callback failing at each of its calls, every write reported one
// byte short or long. Each export must end with the status of its failure,
// have written an unchanged prefix of the good output, close every section
// it opened, and leave the module heap as it found it.
#include <gtest/gtest.h>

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

// After the nth call of the callback, only the endSection calls of the open sections.
::testing::AssertionResult stoppedAtOnce(const RecordingJobServices &host, Callback failed,
                                         std::uint32_t nth) {
  std::uint32_t seen = 0;
  bool after = false;
  for (const HostCall &call : host.calls()) {
    if (after && call.callback != Callback::EndSection) {
      return ::testing::AssertionFailure()
             << host::callbackName(call.callback) << " after the failure";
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
    good_ = goodExport();
  }

  void TearDown() override {
    if (loaded() && plugin().hasHeapHooks()) plugin().initialize(0);  // for the fixture's stop
    FaultPluginTest::TearDown();
  }

  ExportResult run(RecordingJobServices &host) {
    return runWholeExport(plugin(), GetParam(), exportReport_, records_, host);
  }

  GoodExport goodExport() {
    RecordingJobServices host(exportReport_);
    const std::uint32_t before = heapRequests_();
    const ExportResult result = run(host);
    EXPECT_EQ(result.status, StatusOk) << result.failedStep;
    GoodExport good;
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

  std::uint32_t callCount(Callback callback) const {
    return good_.calls[static_cast<std::size_t>(callback)];
  }

  ReportBuilder exportReport_;
  std::vector<std::uint16_t> records_;
  GoodExport good_;

 private:
  SepfmtTestHeapRequestsFn heapRequests_ = nullptr;
  std::uint32_t heldWhenStopped_ = 0;
};

TEST_P(FaultSweep, EveryRefusedHeapRequestEndsTheExportWithStatus2) {
  ASSERT_GT(good_.heapRequests, 3u);
  for (std::uint32_t nth = 1; nth <= good_.heapRequests + 1; ++nth) {
    SCOPED_TRACE("heap request " + std::to_string(nth));
    RecordingJobServices host(exportReport_);
    plugin().failHeapAt(nth);
    const ExportResult result = run(host);
    plugin().failHeapAt(0);
    EXPECT_TRUE(sectionsBalanced(host));
    if (result.status == StatusOk) {
      EXPECT_EQ(host.output(), good_.output);
      // Before the last request, only a dialog that could not be built lets
      // the export go on: it counts as accepted as it stood.
      if (nth <= good_.heapRequests) {
        EXPECT_LT(result.dialogsShown, good_.dialogsShown);
      }
    } else {
      EXPECT_EQ(result.status, StatusNoMemory) << result.failedStep;
      EXPECT_TRUE(isPrefixOf(host.output(), good_.output));
    }
    expectNothingLeft();
  }
}

TEST_P(FaultSweep, EveryFailingCallbackEndsTheExportWithItsStatus) {
  for (std::size_t which = 0; which < host::CallbackCount; ++which) {
    const auto callback = static_cast<Callback>(which);
    // The plug-in does not look at what the two announcements answer.
    const bool ignored = callback == Callback::BeginSection || callback == Callback::EndSection;
    for (std::uint32_t nth = 1; nth <= callCount(callback); ++nth) {
      SCOPED_TRACE(std::string(host::callbackName(callback)) + " call " + std::to_string(nth));
      RecordingJobServices host(exportReport_);
      host.failCall(callback, nth, HostStatus);
      const ExportResult result = run(host);
      EXPECT_TRUE(sectionsBalanced(host));
      if (ignored) {
        EXPECT_EQ(result.status, StatusOk) << result.failedStep;
        EXPECT_EQ(host.output(), good_.output);
      } else {
        EXPECT_EQ(result.status, HostStatus) << result.failedStep;
        EXPECT_TRUE(isPrefixOf(host.output(), good_.output));
        EXPECT_TRUE(stoppedAtOnce(host, callback, nth));
      }
      expectNothingLeft();
    }
  }
}

TEST_P(FaultSweep, EveryWriteReportedShortOrLongEndsTheExportWithStatus3) {
  const std::uint32_t writes = callCount(Callback::WriteOutput);
  ASSERT_GT(writes, 0u);
  for (std::uint32_t nth = 1; nth <= writes; ++nth) {
    for (int delta : {-1, 1}) {
      if (delta < 0 && good_.writes[nth - 1].empty()) continue;  // nothing to fall short of
      SCOPED_TRACE("write " + std::to_string(nth) + " off by " + std::to_string(delta));
      RecordingJobServices host(exportReport_);
      host.offsetWritten(nth, delta);
      const ExportResult result = run(host);
      EXPECT_EQ(result.status, StatusShortWrite) << result.failedStep;
      EXPECT_TRUE(isPrefixOf(host.output(), good_.output));
      EXPECT_TRUE(stoppedAtOnce(host, Callback::WriteOutput, nth));
      EXPECT_TRUE(sectionsBalanced(host));
      expectNothingLeft();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WholeExports, FaultSweep, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<ExportScenario> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sepfmt::test
