// The walk over one record: line order, group boundaries, summaries,
// repetitions, the detail grid and the failures met on the way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using Traversal = EngineTest;

// A section holding one field of kind 8 whose text names the section.
const SectionInfo *named(host::MemorySection &section, const char *text) {
  // The returned pointer is the section's identity in the tests below: announcements carry the
  // same pointer, so a section is recognised by it and not by its text.
  section.field(RPX_KIND_OTHER, textOnly(text));
  return section.info();
}

// The ten known sections are added in exactly the reverse of their line order, from trail back to
// lead. The expected line can therefore come only from the walk ordering them by kind and group
// level, with footers running from the inner level to the outer.
TEST_F(Traversal, RecordModeWritesEveryKindInLineOrder) {
  // Added out of order, with a kind the plug-in does not know in between.
  ReportBuilder report(0, 2);
  const SectionInfo *trail = named(report.section(TrailingSection), "trail");
  // Its pointer is not kept because the section must turn up neither in the output nor among the
  // announcements, and both are compared in full.
  named(report.section(TrailingSection + 1), "unknown");
  const SectionInfo *foot = named(report.section(FooterSection), "foot");
  const SectionInfo *close = named(report.section(ClosingSection), "close");
  const SectionInfo *gf1 = named(report.groupFooter(1), "gf1");
  const SectionInfo *gf2 = named(report.groupFooter(2), "gf2");
  const SectionInfo *detail = named(report.detail(), "det");
  const SectionInfo *gh2 = named(report.groupHeader(2), "gh2");
  const SectionInfo *gh1 = named(report.groupHeader(1), "gh1");
  const SectionInfo *head = named(report.section(HeaderSection), "head");
  const SectionInfo *lead = named(report.section(LeadingSection), "lead");
  RecordingJobServices host(report);
  TestFormat format(report.report(), "; ");

  // The list holds the number of groups ended, one entry per record: here a single record that
  // ends both levels.
  ASSERT_EQ(runJob(format, host, {2}), StatusOk);
  EXPECT_EQ(host.output(), "lead; head; gh1; gh2; det; gf2; gf1; close; foot; trail\r\n");
  const std::vector<const SectionInfo *> expectedOrder = {lead, head, gh1,   gh2,  detail,
                                                          gf2,  gf1,  close, foot, trail};
  std::vector<const SectionInfo *> order;
  // An announcement pairs the section with its boundary value. Only the section matters here; the
  // next test checks the values.
  for (const Announcement &announced : announcements(host)) order.push_back(announced.first);
  EXPECT_EQ(order, expectedOrder);
  EXPECT_TRUE(sectionsBalanced(host));
}

// The sections have no fields, so the announcements alone show where the walk sees a boundary.
// Group levels end from the inside out: with two open, ending 1 puts only gf2 at a boundary and
// leaves level 1 open, so the next record announces gh2 with 1 but gh1 with 0.
TEST_F(Traversal, BoundariesFollowGroupsRecordsAndTheClosingFlag) {
  ReportBuilder report(0, 2);
  const SectionInfo *lead = report.section(LeadingSection).info();
  const SectionInfo *head = report.section(HeaderSection).info();
  const SectionInfo *gh1 = report.groupHeader(1).info();
  const SectionInfo *gh2 = report.groupHeader(2).info();
  const SectionInfo *detail = report.detail().info();
  const SectionInfo *gf2 = report.groupFooter(2).info();
  const SectionInfo *gf1 = report.groupFooter(1).info();
  const SectionInfo *close = report.section(ClosingSection).info();
  const SectionInfo *foot = report.section(FooterSection).info();
  const SectionInfo *trail = report.section(TrailingSection).info();
  RecordingJobServices host(report);
  TestFormat format(report.report());

  // The rows form one sequence and depend on their order, since a header is at a boundary only if
  // its level was closed before the record. Record 3 finds one group open, opens level 2 (h2 is
  // 1), ends both (f2 and f1 are 1) and leaves 0; record 4 then opens both again.
  const struct {
    std::uint16_t groupsEnded;
    // Handed on as it came, not reduced to 0 or 1: the 7 of the third record is expected as 7 on
    // the closing, footer and trailing sections.
    std::uint16_t closingFlag;
    std::uint16_t opening;  // leading and header
    std::uint16_t h1, h2, f2, f1;
    // Groups still open once the record is done: both levels are open while it is written, so this
    // is 2 minus groupsEnded.
    std::uint16_t openAfter;
  } records[] = {
      {0, 0, 1, 1, 1, 0, 0, 2},
      {1, 0, 0, 0, 0, 1, 0, 1},
      {2, 7, 0, 0, 1, 1, 1, 0},
      {0, 1, 0, 1, 1, 0, 0, 2},
  };
  // A second job starts counting records anew: its first record is first again.
  for (int jobNumber = 1; jobNumber <= 2; ++jobNumber) {
    // The first job stops with two groups open, yet the first record of the second must announce
    // both group headers with 1 again. Starting a job therefore has to reset the open groups as
    // well as the record count.
    ASSERT_EQ(format.startJob(host.services()), StatusOk);
    for (std::size_t r = 0; r < std::size(records); ++r) {
      const auto &record = records[r];
      SCOPED_TRACE("job " + std::to_string(jobNumber) + ", record " + std::to_string(r + 1));
      // Drops what the previous record left behind, so that the comparison below sees the ten
      // announcements of this record alone.
      host.clear();
      const std::uint16_t opening = jobNumber == 2 && r == 0 ? 1 : record.opening;
      ASSERT_EQ(format.processRecord(record.groupsEnded, record.closingFlag), StatusOk);
      const std::vector<Announcement> expected = {{lead, opening},
                                                  {head, opening},
                                                  {gh1, record.h1},
                                                  {gh2, record.h2},
                                                  {detail, 1},
                                                  {gf2, record.f2},
                                                  {gf1, record.f1},
                                                  {close, record.closingFlag},
                                                  {foot, record.closingFlag},
                                                  {trail, record.closingFlag}};
      // Compares the order as well as the values. Sections that are not at a boundary are still
      // announced, with 0, so the list has ten entries for any record.
      EXPECT_EQ(announcements(host), expected);
      EXPECT_EQ(format.openGroups(), record.openAfter);
      EXPECT_EQ(format.recordsProcessed(), r + 1);
    }
    ASSERT_EQ(format.endJob(), StatusOk);
  }
  // No section wrote a field, so no record ended a line.
  EXPECT_EQ(host.output(), "");
  // Stricter than the empty output above: a write of zero bytes would leave the output empty too,
  // but would be counted here.
  EXPECT_EQ(host.callCount(Callback::WriteOutput), 0u);
}

// The record opens the single level and then claims to end 9. The number has to be limited to the
// levels there are, because 1 - 9 kept in an unsigned count would wrap to a large value instead of
// the 0 expected.
TEST_F(Traversal, GroupsEndedBeyondTheGroupCountEndsEveryLevel) {
  ReportBuilder report(0, 1);
  addRequiredSections(report);
  const SectionInfo *gh = report.groupHeader(1).info();
  const SectionInfo *gf = report.groupFooter(1).info();
  RecordingJobServices host(report);
  TestFormat format(report.report());
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  ASSERT_EQ(format.processRecord(9, 0), StatusOk);
  EXPECT_EQ(format.openGroups(), 0);
  host.clear();
  // With no group left open, this record starts level 1 anew, so its header is at a boundary,
  // while the footer is not because nothing ends.
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  // The indexes follow the line order header, group header, detail, group footer, footer, and hold
  // only because the host was cleared after the first record.
  EXPECT_EQ(announcements(host)[1], Announcement(gh, 1));
  EXPECT_EQ(announcements(host)[3], Announcement(gf, 0));
}

struct HiddenDetailCase {
  const char *name;
  std::uint16_t groupCount;
  // One entry per record, so its length is also the number of detail announcements expected.
  std::vector<std::uint16_t> groupsEnded;
  const char *expected;
  std::vector<std::uint16_t> headerBoundaries;  // of the records written
  // GoogleTest finds this overload by argument-dependent lookup and prints the case's name where
  // it would otherwise dump the bytes of the struct.
  friend void PrintTo(const HiddenDetailCase &c, std::ostream *os) { *os << c.name; }
};

// With a group, {0, 1, 0, 1} writes a line for records 2 and 4 only. Without groups there is no
// summary to wait for, so both records write theirs although they end nothing.
std::vector<HiddenDetailCase> hiddenDetailCases() {
  return {
      // Only the record that ends the group writes; its group header is not
      // at a boundary, since the group started with an earlier record.
      {"with_groups", 1, {0, 0, 1}, "h,gh,gf,f\r\n", {0}},
      {"a_summary_per_group", 1, {0, 1, 0, 1}, "h,gh,gf,f\r\nh,gh,gf,f\r\n", {0, 0}},
      {"without_groups", 0, {0, 0}, "h,f\r\nh,f\r\n", {}},
  };
}

class HiddenDetails : public Traversal, public ::testing::WithParamInterface<HiddenDetailCase> {};

TEST_P(HiddenDetails, SkipRecordsThatEndNoGroup) {
  const HiddenDetailCase &c = GetParam();
  ReportBuilder report(0, c.groupCount);
  host::MemorySection &detail = addRequiredSections(report);
  // The hidden section still gets a field, whose item is kept so that a request for its text can
  // be recognised among the host calls.
  const FieldItem *hidden = detail.visible(0).field(RPX_KIND_OTHER, textOnly("d")).item();
  // Stays null in the case without groups; no announcement then matches it, and the boundaries
  // collected below stay empty as the case expects.
  const SectionInfo *gh = nullptr;
  if (c.groupCount != 0) {
    gh = named(report.groupHeader(1), "gh");
    named(report.groupFooter(1), "gf");
  }
  RecordingJobServices host(report);
  TestFormat format(report.report());

  ASSERT_EQ(runJob(format, host, c.groupsEnded), StatusOk);
  EXPECT_EQ(host.output(), c.expected);
  std::size_t detailAnnouncements = 0;
  std::vector<std::uint16_t> headerBoundaries;
  for (const Announcement &announced : announcements(host)) {
    if (announced.first == detail.info()) ++detailAnnouncements;
    // Entries are collected only when the group header is announced, so the length of the list
    // also shows that skipped records do not announce it.
    if (announced.first == gh) headerBoundaries.push_back(announced.second);
  }
  // The detail section is announced for every record, skipped or not.
  EXPECT_EQ(detailAnnouncements, c.groupsEnded.size());
  EXPECT_EQ(headerBoundaries, c.headerBoundaries);
  // The output alone could not show this: a text fetched and then thrown away leaves no trace in
  // it, but costs a call to the host.
  for (const host::HostCall &call : host.callsOf(Callback::GetReportText)) {
    EXPECT_NE(call.field, hidden) << "a hidden field was asked for";
  }
}

INSTANTIATE_TEST_SUITE_P(Traversal, HiddenDetails, ::testing::ValuesIn(hiddenDetailCases()),
                         RowName());

struct RepetitionCase {
  const char *name;
  std::uint16_t repetitions;
  bool frame;  // header and footer with a field each
  const char *expected;
  friend void PrintTo(const RepetitionCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<RepetitionCase> repetitionCases() {
  return {
      {"none_with_frame", 0, true, "h,f\r\n"},
      {"three_with_frame", 3, true, "h,d,e,d,e,d,e,f\r\n"},
      {"one_without_frame", 1, false, "d,e\r\n"},
      // Nothing written at all: not even a line end.
      {"none_without_frame", 0, false, ""},
  };
}

class RepetitionCount : public Traversal, public ::testing::WithParamInterface<RepetitionCase> {};

// The two fields tell a repeated section from repeated fields: three repetitions must give
// d,e,d,e,d,e and not d,d,d,e,e,e. With the frame that makes 2 + 2 * 3 = 8 texts requested.
TEST_P(RepetitionCount, WritesTheDetailThatOften) {
  const RepetitionCase &c = GetParam();
  ReportBuilder report;
  host::MemorySection &header = report.section(HeaderSection);
  host::MemorySection &detail = report.detail(c.repetitions);
  host::MemorySection &footer = report.section(FooterSection);
  // Header and footer exist either way; without the frame they have no fields and add neither text
  // nor separators to the line.
  if (c.frame) {
    header.field(RPX_KIND_OTHER, textOnly("h"));
    footer.field(RPX_KIND_OTHER, textOnly("f"));
  }
  host::MemoryObject &object = detail.object();
  object.field(RPX_KIND_OTHER, textOnly("d"));
  object.field(RPX_KIND_OTHER, textOnly("e"));
  RecordingJobServices host(report);
  TestFormat format(report.report());

  ASSERT_EQ(runJob(format, host), StatusOk);
  EXPECT_EQ(host.output(), c.expected);
  // Every repetition asks the host for each text anew.
  EXPECT_EQ(host.callCount(Callback::GetReportText), (c.frame ? 2u : 0u) + 2u * c.repetitions);
}

INSTANTIATE_TEST_SUITE_P(Traversal, RepetitionCount, ::testing::ValuesIn(repetitionCases()),
                         RowName());

// The state of the line must not change when a record writes nothing. If the first record counted
// as a started line, the second would begin with a separator or follow a stray line end.
TEST_F(Traversal, AnEmptyRecordLetsTheNextOneStartTheLine) {
  ReportBuilder report;
  host::MemoryField &header = report.section(HeaderSection).field(RPX_KIND_OTHER, textOnly("h"));
  report.detail();
  host::MemoryField &footer = report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("f"));
  RecordingJobServices host(report);
  TestFormat format(report.report());
  // The records change between the job's records here, which only the
  // full walk, reading them anew for every record, follows.
  format.byPlan = false;
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  header.skip();
  footer.skip();
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  EXPECT_EQ(host.output(), "");
  // Only the header comes back; the footer stays skipped, so the second record's line is a single
  // value.
  header.skip(0);
  ASSERT_EQ(format.processRecord(0, 0), StatusOk);
  // The host was not cleared in between, so this is the output of both records together.
  EXPECT_EQ(host.output(), "h\r\n");
}

// Grid mode: header "H", group header "gh" and footer "F" around a detail
// grid; the grid's fields live in a section of a kind that is never written.
struct GridReport {
  GridReport() : report(GridMode, 1) {
    named(report.section(HeaderSection), "H");
    detail = &report.detail();
    named(report.section(FooterSection), "F");
    named(report.groupHeader(1), "gh");
    // Left without fields, so it writes nothing unless a test gives it a text.
    groupFooter = &report.groupFooter(1);
    host::MemorySection &fields = report.section(TrailingSection + 5);
    // These fields are what the cells refer to. A cell given no text of its own shows the field's,
    // which is where the a and c in the first row come from.
    a = &fields.field(RPX_KIND_OTHER, textOnly("a"));
    c = &fields.field(RPX_KIND_OTHER, textOnly("c"));
  }
  // a, (empty), c / d, e, f
  host::MemoryCellList &addGrid() {
    host::MemoryCellList &list = report.cellList(3);
    // The empty cell keeps its place in the row, so its two separators meet: a,,c.
    list.row().cell(*a).emptyCell().cell(*c);
    // One field serves three columns here, each cell bringing its own text: a field is not tied to
    // a column.
    list.row().cell(*a, textOnly("d")).cell(*a, textOnly("e")).cell(*a, textOnly("f"));
    return list;
  }

  ReportBuilder report;
  // This pointer and those after it lead into the report above, so a copied GridReport would still
  // point into the original.
  host::MemorySection *detail;
  host::MemorySection *groupFooter;
  host::MemoryField *a;
  host::MemoryField *c;
};

// Two rows give two line ends, and the record adds a third, which shows up as the empty line
// before the footer. The group footer has no fields and leaves no trace.
TEST_F(Traversal, GridRowsAreLinesAndTheRecordAddsItsOwnLineEnd) {
  GridReport grid;
  grid.addGrid();
  RecordingJobServices host(grid.report);
  TestFormat format(grid.report.report());
  ASSERT_EQ(runJob(format, host, {1}), StatusOk);
  // The group header's text continues the opening line and the first row
  // follows it directly; the footer text begins after the last line end.
  EXPECT_EQ(host.output(), "Hgha,,c\r\nd,e,f\r\n\r\n,F");
  EXPECT_EQ(host.callCount(Callback::GetCellList), 1u);
}

// With a text in the group footer, the record's own line end moves behind it: gf starts a new line
// after the last row, with a separator in front, and F does the same on the next.
TEST_F(Traversal, GridGroupFooterTextFollowsTheLastRow) {
  GridReport grid;
  grid.addGrid();
  named(*grid.groupFooter, "gf");
  RecordingJobServices host(grid.report);
  TestFormat format(grid.report.report());
  ASSERT_EQ(runJob(format, host, {1}), StatusOk);
  EXPECT_EQ(host.output(), "Hgha,,c\r\nd,e,f\r\n,gf\r\n,F");
}

struct GridDetailCase {
  const char *name;
  // Runs before the format is built and before the job starts, so it may change the report as well
  // as the host's answers.
  std::function<void(GridReport &, RecordingJobServices &)> setUp;
  // Expected from processRecord; starting the job has to succeed in all cases.
  std::uint16_t status;
  const char *output;  // after startJob and one record
  friend void PrintTo(const GridDetailCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<GridDetailCase> gridDetailCases() {
  return {
      {"no_list_nothing_no_failure",
       [](GridReport &grid, RecordingJobServices &) { grid.report.nullCellList(); }, StatusOk,
       "Hgh\r\n"},
      {"answered_null_by_the_host",
       [](GridReport &grid, RecordingJobServices &host) {
         grid.addGrid();
         // A null list counts as no grid rather than as a failure, so the record goes on to its
         // own line end, unlike the failed call further down.
         host.answerNull(Callback::GetCellList, 1);
       },
       StatusOk, "Hgh\r\n"},
      {"repeated_rows_one_list",
       [](GridReport &grid, RecordingJobServices &) {
         grid.addGrid();
         // The two rows are written twice but the record ends once: 2 * 2 + 1 = 5 line ends.
         grid.detail->areaNumber(2);
       },
       StatusOk, "Hgha,,c\r\nd,e,f\r\na,,c\r\nd,e,f\r\n\r\n"},
      {"hidden_detail_the_record_is_a_skipped_one",
       [](GridReport &grid, RecordingJobServices &) {
         grid.addGrid();
         // The record ends no group, so it is skipped after the header's text: neither the group
         // header nor a line end follows.
         grid.detail->visible(0);
       },
       StatusOk, "H"},
      {"no_columns_empty_lines",
       [](GridReport &grid, RecordingJobServices &) {
         // A row without columns is still a line. The first row's end closes the line that Hgh
         // began, the second gives an empty line, and the record adds its own.
         host::MemoryCellList &list = grid.report.cellList(0);
         list.row();
         list.row();
       },
       StatusOk, "Hgh\r\n\r\n\r\n"},
      {"the_hosts_status",
       [](GridReport &grid, RecordingJobServices &host) {
         grid.addGrid();
         // The host's 9 must come back unchanged. The record stops there, so Hgh is left without a
         // line end.
         host.failCall(Callback::GetCellList, 1, 9);
       },
       9, "Hgh"},
      {"a_null_row_after_one_written",
       [](GridReport &grid, RecordingJobServices &) {
         // The first row is already out, with its line end, when the null one is met. What was
         // written stays, and the record's own line end is not added.
         host::MemoryCellList &list = grid.report.cellList(1);
         list.row().cell(*grid.a);
         list.nullRow();
       },
       StatusNullPointer, "Hgha\r\n"},
      {"a_row_without_cells",
       [](GridReport &grid, RecordingJobServices &) {
         grid.report.cellList(1).row().cell(*grid.a).record().cells = nullptr;
       },
       StatusNullPointer, "Hgh"},
      {"no_row_array",
       [](GridReport &grid, RecordingJobServices &) { grid.addGrid().record().rows = nullptr; },
       StatusNullPointer, "Hgh"},
  };
}

class GridDetails : public Traversal, public ::testing::WithParamInterface<GridDetailCase> {};

TEST_P(GridDetails, WriteAsTheRowSays) {
  const GridDetailCase &c = GetParam();
  GridReport grid;
  RecordingJobServices host(grid.report);
  c.setUp(grid, host);
  TestFormat format(grid.report.report());
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  // Expected rather than asserted, so that the output and the section calls are still examined
  // when the status is wrong.
  EXPECT_EQ(format.processRecord(0, 0), c.status);
  EXPECT_EQ(host.output(), c.output);
  EXPECT_TRUE(sectionsBalanced(host));
}

INSTANTIATE_TEST_SUITE_P(Traversal, GridDetails, ::testing::ValuesIn(gridDetailCases()), RowName());

struct BrokenObjectCase {
  const char *name;
  // Called once the detail section already has its field d, so a break in a later object shows
  // that d was written before the stop.
  std::function<void(host::MemorySection &detail)> breakDetail;
  std::uint16_t status;
  const char *output;
  friend void PrintTo(const BrokenObjectCase &c, std::ostream *os) { *os << c.name; }
};

// The array of objects itself is missing in the first case, so not even d is reached; the later
// failures concern a second object and leave h,d. A stopped record writes no footer and no line
// end.
std::vector<BrokenObjectCase> brokenObjectCases() {
  return {
      {"objects_missing", [](host::MemorySection &detail) { detail.record().objects = nullptr; },
       StatusNullPointer, "h"},
      {"a_null_object_after_one_written", [](host::MemorySection &detail) { detail.nullObject(); },
       StatusNullPointer, "h,d"},
      {"aux_items_missing",
       [](host::MemorySection &detail) {
         host::MemoryObject &object = detail.object();
         object.auxItems(2).field(RPX_KIND_OTHER, textOnly("x"));
         object.record().auxItems = nullptr;
       },
       StatusNullPointer, "h,d"},
      {"aux_items_present",
       [](host::MemorySection &detail) {
         // The counterpart of the case before: the same object with its array in place is written,
         // so the failure there comes from the missing array and not from having such items.
         detail.object().auxItems(2).field(RPX_KIND_OTHER, textOnly("x"));
       },
       StatusOk, "h,d,x,f\r\n"},
      {"fields_missing",
       [](host::MemorySection &detail) {
         host::MemoryObject &object = detail.object();
         object.field(RPX_KIND_OTHER, textOnly("x"));
         object.record().fields = nullptr;
       },
       StatusNullPointer, "h,d"},
      {"a_hidden_section_is_not_read",
       [](host::MemorySection &detail) { detail.visible(0).record().objects = nullptr; }, StatusOk,
       "h,f\r\n"},
  };
}

class BrokenObjects : public Traversal, public ::testing::WithParamInterface<BrokenObjectCase> {};

TEST_P(BrokenObjects, StopTheRecordAfterWhatCameBefore) {
  const BrokenObjectCase &c = GetParam();
  ReportBuilder report;
  host::MemorySection &detail = addRequiredSections(report);
  detail.field(RPX_KIND_OTHER, textOnly("d"));
  c.breakDetail(detail);
  RecordingJobServices host(report);
  TestFormat format(report.report());
  // The breaks may show only when the record is walked, so starting the job must succeed even with
  // a null array in the report.
  ASSERT_EQ(format.startJob(host.services()), StatusOk);
  EXPECT_EQ(format.processRecord(0, 0), c.status);
  EXPECT_EQ(host.output(), c.output);
  // Holds for the stopped records too: leaving the walk early must not leave a section unfinished.
  EXPECT_TRUE(sectionsBalanced(host));
}

INSTANTIATE_TEST_SUITE_P(Traversal, BrokenObjects, ::testing::ValuesIn(brokenObjectCases()),
                         RowName());

}  // namespace
}  // namespace sepfmt::testing
