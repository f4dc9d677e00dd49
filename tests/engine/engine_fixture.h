// What the engine tests share: a format with trivial options operations, a
// fixture that starts from the module's state before load with the
// module-wide texts set, points the profile at an empty file of its own,
// and checks that the module heap holds nothing afterwards (then puts the
// module's state back),
// and helpers that run a whole job against a recording host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/export_format.h"
#include "host/report_building/report_builder.h"
#include "intl_profile.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::testing {

// The extension bits the tests of the written forms set.
inline constexpr std::uint16_t Standard = RPX_OPTION_STANDARD_QUOTING;
inline constexpr std::uint16_t Guard = RPX_OPTION_FORMULA_GUARD;
inline constexpr std::uint16_t Lf = RPX_OPTION_LF_LINE_ENDS;

// How the test host takes the output: a call per piece, or joined writes.
enum class Form { Pieces, Joined };

using host::Callback;
using host::RecordingJobServices;
using host::ReportBuilder;
using host::textOnly;

// The base class with its options operations made trivial. A null
// separator keeps the one the base class made.
class TestFormat : public engine::ExportFormat {
 public:
  explicit TestFormat(const ReportDescription *report, const char *separatorText = ",");
  std::uint16_t applyOptions(const void *, std::uint32_t) override { return StatusOk; }
  std::uint16_t encodeOptions(const void **, std::uint16_t *) override { return StatusOk; }
  std::uint16_t decodeOptions(void **) override { return StatusOk; }

  void setSeparator(const char *text);
  void setQuote(const char *text);

  // Whether the job's records are walked by its plan, as the format
  // classes walk them, or by the full walk, as a class that replaces a step.
  bool byPlan = true;

 protected:
  bool followsPlan() const override { return byPlan; }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  char lineStart_[16] = "";
  char quote_[16] = "\"";
  IntlProfile profile_;

 private:
  std::uint32_t liveBlocks_ = 0;
};

// startJob, one processRecord per entry of `groupsEnded` (all with
// `closingFlag`), endJob; stops at and returns the first non-zero status.
std::uint16_t runJob(engine::ExportFormat &format, const RecordingJobServices &host,
                     const std::vector<std::uint16_t> &groupsEnded = {0},
                     std::uint16_t closingFlag = 0);

// The beginSection calls, as (section, atBoundary), in order.
using Announcement = std::pair<const SectionInfo *, std::uint16_t>;
std::vector<Announcement> announcements(const RecordingJobServices &host);

// Every beginSection has been followed by its endSection, in order.
::testing::AssertionResult sectionsBalanced(const RecordingJobServices &host);

// Header "h", detail and footer "f", text fields of kind 8: the sections a job
// requires. The detail section is returned for the test to fill.
host::MemorySection &addRequiredSections(ReportBuilder &report);

}  // namespace sepfmt::testing
