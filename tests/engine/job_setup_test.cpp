// A new instance, the section table a job start builds, and the two ends of
// a job in record and grid mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine_state.h"
#include "engine_fixture.h"
#include "locale/format_specs.h"
#include "platform/heap.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using JobSetup = EngineTest;

struct NewInstanceCase {
  const char *name;
  const char *lineStart;  // null: the text is not loaded
  const char *quote;
  friend void PrintTo(const NewInstanceCase &c, std::ostream *os) { *os << c.name; }
};

const NewInstanceCase newInstanceCases[] = {
    {"empty_line_start", "", "\""},
    {"line_start_and_two_character_quote", "> ", "''"},
    {"texts_not_loaded", nullptr, nullptr},
    {"longest_line_start", "123456789012345", "|"},
};

class NewInstance : public JobSetup, public ::testing::WithParamInterface<NewInstanceCase> {};

TEST_P(NewInstance, CopiesTheModuleTextsAndStartsEmpty) {
  const NewInstanceCase &c = GetParam();
  ReportBuilder report;
  std::string lineStart = c.lineStart != nullptr ? c.lineStart : "";
  std::string quote = c.quote != nullptr ? c.quote : "";
  engine::EngineState::Loaded &texts = engine::engineState.loaded;
  texts.lineStartText = c.lineStart != nullptr ? lineStart.data() : nullptr;
  texts.quoteText = c.quote != nullptr ? quote.data() : nullptr;
  TestFormat format(report.report(), nullptr);
  texts.lineStartText = lineStart_;
  texts.quoteText = quote_;

  EXPECT_STREQ(format.separatorText(), lineStart.c_str());
  EXPECT_STREQ(format.quoteText(), quote.c_str());
  EXPECT_EQ(format.report, report.report());
  EXPECT_EQ(format.jobServices(), nullptr);
  for (const SectionInfo *section :
       {format.sectionOfKind(HeaderSection), format.sectionOfKind(DetailSection),
        format.sectionOfKind(ClosingSection), format.sectionOfKind(FooterSection),
        format.sectionOfKind(LeadingSection), format.sectionOfKind(TrailingSection)}) {
    EXPECT_EQ(section, nullptr);
  }
  EXPECT_EQ(format.groupTable(), nullptr);
  EXPECT_EQ(format.groupLevels() + format.openGroups() + format.recordsProcessed(), 0u);
  EXPECT_EQ(format.getSameNumberFormats() + format.getSameDateFormats(), 0);
  EXPECT_FALSE(format.hidesDetails());
}

INSTANTIATE_TEST_SUITE_P(JobSetup, NewInstance, ::testing::ValuesIn(newInstanceCases), RowName());

// A complete report of two group levels; a case breaks one part of it.
struct TwoLevelReport {
  explicit TwoLevelReport(ReportBuilder &report) : report(report) {
    report.groupCount(2);
    addRequiredSections(report);
    for (std::uint16_t level = 1; level <= 2; ++level) {
      report.groupHeader(level);
      report.groupFooter(level);
    }
  }
  // The section of the kind (and, for group sections, level) in the report.
  SectionInfo &find(std::uint16_t kind, std::uint16_t level = 0) {
    for (std::size_t i = 0; i < report.report()->sectionCount; ++i) {
      const SectionInfo *section = report.report()->sections[i];
      if (section->kind == kind && (level == 0 || section->area->number == level)) {
        return const_cast<SectionInfo &>(*section);
      }
    }
    throw std::logic_error("no such section");
  }
  // Gives the section a kind of 8 or above, which takes it out of the table.
  void remove(std::uint16_t kind, std::uint16_t level = 0) { find(kind, level).kind = 99; }

  ReportBuilder &report;
};

struct IncompleteCase {
  const char *name;
  std::function<void(TwoLevelReport &)> breakReport;
  std::uint16_t status;
  friend void PrintTo(const IncompleteCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<IncompleteCase> incompleteCases() {
  return {
      {"complete", [](TwoLevelReport &) {}, StatusOk},
      {"no_sections", [](TwoLevelReport &r) { r.report.record().sectionCount = 0; },
       StatusNullPointer},
      {"no_section_array", [](TwoLevelReport &r) { r.report.record().sections = nullptr; },
       StatusNullPointer},
      {"a_null_entry", [](TwoLevelReport &r) { r.report.nullSection(); }, StatusNullPointer},
      {"a_section_without_display",
       [](TwoLevelReport &r) { r.find(FooterSection).display = nullptr; }, StatusNullPointer},
      {"an_ignored_kind_without_display",
       [](TwoLevelReport &r) { r.report.section(8).record().display = nullptr; },
       StatusNullPointer},
      {"a_detail_without_area", [](TwoLevelReport &r) { r.find(DetailSection).area = nullptr; },
       StatusNullPointer},
      {"a_group_header_without_area",
       [](TwoLevelReport &r) { r.find(GroupHeader, 2).area = nullptr; }, StatusNullPointer},
      {"a_group_level_above_the_count", [](TwoLevelReport &r) { r.report.groupHeader(3); },
       StatusNullPointer},
      {"level_2_without_footer", [](TwoLevelReport &r) { r.remove(GroupFooter, 2); },
       StatusNullPointer},
      {"level_1_without_header", [](TwoLevelReport &r) { r.remove(GroupHeader, 1); },
       StatusNullPointer},
      {"no_header", [](TwoLevelReport &r) { r.remove(HeaderSection); }, StatusNullPointer},
      {"no_detail", [](TwoLevelReport &r) { r.remove(DetailSection); }, StatusNullPointer},
      {"no_footer", [](TwoLevelReport &r) { r.remove(FooterSection); }, StatusNullPointer},
      {"kinds_8_and_9_with_nothing_but_a_display",
       [](TwoLevelReport &r) {
         for (std::uint16_t kind : {8, 9}) {
           SectionInfo &odd = r.report.section(kind).record();
           odd.area = nullptr;
           odd.objectCount = 3;
           odd.objects = nullptr;
         }
       },
       StatusOk},
      {"a_group_header_of_level_0", [](TwoLevelReport &r) { r.report.groupHeader(0); }, StatusOk},
  };
}

class IncompleteReports : public JobSetup, public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(IncompleteReports, AreRefused) {
  const IncompleteCase &c = GetParam();
  ReportBuilder report;
  TwoLevelReport parts(report);
  c.breakReport(parts);
  RecordingJobServices host(report);
  TestFormat format(report.report());
  EXPECT_EQ(format.startJob(host.services()), c.status);
  EXPECT_EQ(format.jobServices(), host.services()) << "kept also when the start fails";
  EXPECT_TRUE(host.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(JobSetup, IncompleteReports, ::testing::ValuesIn(incompleteCases()),
                         RowName());
TEST_F(JobSetup, AJobWithoutServicesIsRefused) {
  ReportBuilder report;
  TwoLevelReport parts(report);
  TestFormat format(report.report());
  EXPECT_EQ(format.startJob(nullptr), StatusNullPointer);
}

struct LastSectionCase {
  const char *name;
  std::uint16_t groupCount;
  std::function<void(ReportBuilder &)> addSections;
  const char *expected;
  friend void PrintTo(const LastSectionCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<LastSectionCase> lastSectionCases() {
  return {
      {"two_headers", 0,
       [](ReportBuilder &r) {
         r.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("h1"));
         r.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("h2"));
       },
       "h2,f\r\n"},
      {"two_footers_of_one_level", 1,
       [](ReportBuilder &r) {
         r.groupHeader(1);
         r.groupFooter(1).field(RPX_KIND_OTHER, textOnly("gf-a"));
         r.groupFooter(1).field(RPX_KIND_OTHER, textOnly("gf-b"));
       },
       "h,gf-b,f\r\n"},
      {"level_0_among_groups_is_never_written", 1,
       [](ReportBuilder &r) {
         r.groupHeader(1);
         r.groupFooter(1);
         r.groupHeader(0).field(RPX_KIND_OTHER, textOnly("zero"));
       },
       "h,f\r\n"},
      {"level_0_without_groups_is_ignored", 0,
       [](ReportBuilder &r) { r.groupFooter(0).field(RPX_KIND_OTHER, textOnly("zero")); },
       "h,f\r\n"},
  };
}

class LastSectionOfAKind : public JobSetup,
                           public ::testing::WithParamInterface<LastSectionCase> {};

TEST_P(LastSectionOfAKind, IsKept) {
  const LastSectionCase &c = GetParam();
  ReportBuilder report(0, c.groupCount);
  addRequiredSections(report);
  c.addSections(report);
  RecordingJobServices host(report);
  TestFormat format(report.report());
  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.output(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(JobSetup, LastSectionOfAKind, ::testing::ValuesIn(lastSectionCases()),
                         RowName());

TEST_F(JobSetup, GroupTableIsOwnedAndRebuiltByEveryJob) {
  ReportBuilder report;
  TwoLevelReport parts(report);
  RecordingJobServices host(report);
  {
    TestFormat format(report.report());
    const std::uint32_t before = platform::heapLiveBlocks();
    platform::heapFailAt(1);
    EXPECT_EQ(format.startJob(host.services()), StatusNoMemory);
    EXPECT_EQ(format.groupTable(), nullptr);
    EXPECT_EQ(platform::heapLiveBlocks(), before);

    for (int job = 0; job < 2; ++job) {
      ASSERT_EQ(format.startJob(host.services()), StatusOk);
      ASSERT_NE(format.groupTable(), nullptr);
      EXPECT_EQ(format.groupTable()[0].header, nullptr);
      EXPECT_EQ(format.groupTable()[2].footer, &parts.find(GroupFooter, 2));
      EXPECT_EQ(platform::heapLiveBlocks(), before + 1) << "the previous table is released";
      ASSERT_EQ(format.endJob(), StatusOk);
    }
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
  }
  // The destructor released the last table; the fixture checks the heap.
  // A report without groups needs no table at all.
  ReportBuilder flat;
  addRequiredSections(flat);
  TestFormat format(flat.report());
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.groupTable(), nullptr);
}

TEST_F(JobSetup, EveryBuildDecidesWhetherDetailsAreHidden) {
  ReportBuilder report;
  host::MemorySection &detail = addRequiredSections(report);
  RecordingJobServices host(report);
  TestFormat format(report.report());
  for (std::uint16_t visible : {0, 1, 0}) {
    detail.visible(visible);
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    EXPECT_EQ(format.hidesDetails(), visible == 0);
  }
}

TEST_F(JobSetup, RecordModeJobEndsOnlyRefreshSettingsAndLetGo) {
  ReportBuilder report;
  addRequiredSections(report);
  report.section(LeadingSection).field(RPX_KIND_OTHER, textOnly("l"));
  RecordingJobServices host(report);
  TestFormat format(report.report());

  for (int digits : {5, 3}) {
    // Changed on disk only: the job start itself looks at the profile again.
    profile_.setIntl("iCurrDigits=" + std::to_string(digits) + "\n", false);
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    EXPECT_EQ(locale::localeState.job.numberFormatSpec.decimalPlaces, digits);
    EXPECT_EQ(format.recordsProcessed() + format.openGroups(), 0u);
    ASSERT_EQ(format.endJob(), StatusOk);
    EXPECT_EQ(format.jobServices(), nullptr);
  }
  EXPECT_TRUE(host.calls().empty());
}

struct GridEndsCase {
  const char *name;
  bool allFive;     // leading, closing and trailing as well
  bool withRecord;  // one record with a one-cell grid
  const char *output;
  std::vector<std::uint16_t> announcedKinds;
  friend void PrintTo(const GridEndsCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<GridEndsCase> gridEndsCases() {
  return {
      {"only_the_required_ones", false, false, "H,F", {HeaderSection, FooterSection}},
      {"all_five_no_record_one_line_without_an_end",
       true,
       false,
       "L,H,C,F,T",
       {LeadingSection, HeaderSection, ClosingSection, FooterSection, TrailingSection}},
      {"all_five_and_a_record",
       true,
       true,
       "L,Ha\r\n\r\n,C,F,T",
       {LeadingSection, HeaderSection, DetailSection, ClosingSection, FooterSection,
        TrailingSection}},
  };
}

class GridJob : public JobSetup, public ::testing::WithParamInterface<GridEndsCase> {};

TEST_P(GridJob, WritesTheOpeningAndClosingSectionsOnce) {
  const GridEndsCase &c = GetParam();
  ReportBuilder report(GridMode);
  if (c.allFive) {
    report.section(TrailingSection).field(RPX_KIND_OTHER, textOnly("T"));
    report.section(ClosingSection).field(RPX_KIND_OTHER, textOnly("C"));
    report.section(LeadingSection).field(RPX_KIND_OTHER, textOnly("L"));
  }
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("H"));
  host::MemoryField &cell = report.detail().field(RPX_KIND_OTHER, textOnly("a"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
  report.cellList(1).row().cell(cell);
  RecordingJobServices host(report);
  TestFormat format(report.report());

  ASSERT_EQ(runJob(format, host,
                   c.withRecord ? std::vector<std::uint16_t>{0} : std::vector<std::uint16_t>{}),
            StatusOk);
  EXPECT_EQ(host.output(), c.output);
  std::vector<std::uint16_t> kinds;
  for (const Announcement &announced : announcements(host)) {
    kinds.push_back(announced.first->kind);
    EXPECT_EQ(announced.second, 1) << "kind " << announced.first->kind;
  }
  EXPECT_EQ(kinds, c.announcedKinds);
  EXPECT_TRUE(sectionsBalanced(host));
  EXPECT_EQ(format.jobServices(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(JobSetup, GridJob, ::testing::ValuesIn(gridEndsCases()), RowName());

TEST_F(JobSetup, GridModeFailuresAtEitherEndPassThrough) {
  ReportBuilder report(GridMode);
  report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("H"));
  report.detail();
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("F"));
  RecordingJobServices host(report);
  TestFormat format(report.report());

  host.failCall(Callback::WriteOutput, 2, 9);  // "H" at the start
  EXPECT_EQ(format.startJob(host.services()), 9);
  EXPECT_EQ(host.output(), "");

  host.clearFaults();
  host.clear();
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  host.failCall(Callback::WriteOutput, 4, 11);  // "F" at the end
  EXPECT_EQ(format.endJob(), 11);
  EXPECT_EQ(host.output(), "H,");
  EXPECT_EQ(format.jobServices(), host.services()) << "a failed end keeps the job";
  EXPECT_TRUE(sectionsBalanced(host));
}

}  // namespace
}  // namespace sepfmt::testing
