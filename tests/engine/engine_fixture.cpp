/*
 * Puts each engine test between a reset of the module state and a comparison of live heap blocks,
 * and drives whole jobs for the tests. SetUp and TearDown share the block count, so a test that
 * leaves module blocks allocated fails as it ends. The other helpers fill a report before its job
 * or read the recorded calls after it.
 */
#include "engine_fixture.h"

#include <cstring>

#include "engine/engine_state.h"
#include "platform/heap.h"

namespace sepfmt::testing {
TestFormat::TestFormat(const ReportDescription *report, const char *separatorText)
    : ExportFormat(0, report, RPX_FORMAT_CHR) {
  if (separatorText != nullptr) setSeparator(separatorText);
}

void TestFormat::setSeparator(const char *text) {
  setSeparatorText(text);
}

void TestFormat::setQuote(const char *text) {
  setQuoteText(text);
}

void EngineTest::SetUp() {
  // The reset has to precede the two texts, which are stored in the state that it resets.
  engine::resetEngineState();
  engine::engineState.loaded.lineStartText = lineStart_;
  engine::engineState.loaded.quoteText = quote_;
  platform::heapFailAt(0);
  // Counted after the reset, as the count in TearDown is, so both are taken in the same state.
  liveBlocks_ = platform::heapLiveBlocks();
}

void EngineTest::TearDown() {
  platform::heapFailAt(0);
  engine::resetEngineState();
  EXPECT_EQ(platform::heapLiveBlocks(), liveBlocks_) << "module heap blocks left behind";
}

std::uint16_t runJob(engine::ExportFormat &format, const RecordingJobServices &host,
                     const std::vector<std::uint16_t> &groupsEnded, std::uint16_t closingFlag) {
  std::uint16_t status = format.startJob(host.services());
  for (std::size_t i = 0; status == StatusOk && i < groupsEnded.size(); ++i) {
    status = format.processRecord(groupsEnded[i], closingFlag);
  }
  // endJob is reached only when startJob and all records gave StatusOk; an empty groupsEnded goes
  // straight from one to the other.
  return status == StatusOk ? format.endJob() : status;
}

std::vector<Announcement> announcements(const RecordingJobServices &host) {
  std::vector<Announcement> announced;
  for (const host::HostCall &call : host.callsOf(Callback::BeginSection)) {
    announced.emplace_back(call.section, call.atBoundary);
  }
  return announced;
}

::testing::AssertionResult sectionsBalanced(const RecordingJobServices &host) {
  bool open = false;
  std::size_t index = 0;
  for (const host::HostCall &call : host.calls()) {
    if (call.callback == Callback::BeginSection) {
      if (open)
        return ::testing::AssertionFailure() << "beginSection inside a section at call " << index;
      open = true;
    } else if (call.callback == Callback::EndSection) {
      if (!open)
        return ::testing::AssertionFailure() << "endSection without a section at call " << index;
      open = false;
    }
    ++index;
  }
  if (open) return ::testing::AssertionFailure() << "the last section was never ended";
  return ::testing::AssertionSuccess();
}

// The detail reference is held while the footer is added, so adding a section must not move those
// already made.
host::MemorySection &addRequiredSections(ReportBuilder &report) {
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("h"));
  host::MemorySection &detail = report.detail();
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("f"));
  return detail;
}

}  // namespace sepfmt::testing
