// Whole exports of one report through the real plug-in, in record mode and
// in grid mode, as CSV, TSV and CHR, compared byte for byte, in joined
// writes and piece by piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/report_building/report_builder.h"
#include "plugin_fixture.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::test {
namespace {

using host::RecordingJobServices;
using host::ReportBuilder;
using host::textOnly;

// One group level; every section holds one field, the detail section four
// of different kinds.
void buildRecordReport(ReportBuilder &report) {
  report.groupCount(1);
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Sales"));
  report.groupHeader(1).field(RPX_KIND_TEXT, textOnly("North"));
  host::MemoryObject &line = report.detail().object();
  line.field(RPX_KIND_TEXT, textOnly("Widget, large"));
  line.field(RPX_KIND_DECIMAL, textOnly("1,234.50"));
  line.field(RPX_KIND_DATE, textOnly("2024-01-31"));
  line.field(RPX_KIND_OTHER, textOnly("n/a"));
  report.groupFooter(1).field(RPX_KIND_NUMBER_FIRST, textOnly("2,469"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
}

// Opening and closing sections around a grid of two rows and three columns
// whose first row ends in an empty cell.
void buildGridReport(ReportBuilder &report) {
  report.mode(GridMode);
  report.section(LeadingSection).field(RPX_KIND_TEXT, textOnly("Report"));
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Sales"));
  host::MemorySection &detail = report.detail();
  const host::MemoryField &name = detail.field(RPX_KIND_TEXT);
  const host::MemoryField &count = detail.field(RPX_KIND_NUMBER_FIRST);
  const host::MemoryField &day = detail.field(RPX_KIND_DATE);
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  host::MemoryCellList &grid = report.cellList(3);
  grid.row().cell(name, textOnly("a,b")).cell(count, textOnly("1,000")).emptyCell();
  grid.row().cell(name, textOnly("x")).cell(count, textOnly("2")).cell(day, textOnly("2024-02-01"));
}

class WholeExportTest : public PluginTest {
 protected:
  // Runs one job over the records (the groups each one ends) in joined
  // writes and returns the bytes the host received; a second job piece by
  // piece must deliver the same bytes.
  std::string exportWith(RpxInstance *instance, const ReportBuilder &report,
                         const std::vector<std::uint16_t> &records) {
    std::string outputs[2];
    for (const std::uint32_t capabilities : {std::uint32_t{RPX_JOB_JOINED_WRITES}, 0u}) {
      RecordingJobServices host(report);
      host.askFor(capabilities);
      EXPECT_EQ(plugin().startJob(instance, host.services()), StatusOk);
      for (std::uint16_t groupsEnded : records) {
        EXPECT_EQ(plugin().processRecord(instance, groupsEnded, 0), StatusOk);
      }
      EXPECT_EQ(plugin().endJob(instance), StatusOk);
      outputs[capabilities == 0 ? 1 : 0] = host.output();
    }
    EXPECT_EQ(outputs[1], outputs[0]) << "piece by piece";
    return outputs[0];
  }

  // A CHR instance whose user typed " | " and a quote of two apostrophes.
  RpxInstance *typedCharSep(const ReportBuilder &report) {
    ScriptedPresenter presenter({{"CharSepOptions", {{1000, " | "}, {1001, "''"}}, {}, RPX_IDOK},
                                 {"FmtOptDlg", {}, {}, RPX_IDOK}});
    usePresenter(presenter);
    RpxInstance *instance = create(RPX_FORMAT_CHR, nullptr, report.report());
    plugin().setDialogPresenter(nullptr, nullptr);
    return instance;
  }

  // The instances of the four exports: CSV and TSV from a block, the typed
  // CHR instance, and one made from its encoded block.
  struct Exports {
    RpxInstance *csv, *tsv, *typedChr, *replayedChr;
  };
  Exports instancesFor(const ReportBuilder &report) {
    const Bytes flags = commaTabBlock(1, 1);
    Exports made{create(RPX_FORMAT_CSV, flags.data(), report.report()),
                 create(RPX_FORMAT_TSV, flags.data(), report.report()), typedCharSep(report),
                 nullptr};
    const Bytes replay = encode(made.typedChr);
    made.replayedChr = create(RPX_FORMAT_CHR, replay.data(), report.report());
    return made;
  }
};

TEST_F(WholeExportTest, RecordModeWritesOneLinePerRecord) {
  ReportBuilder report;
  buildRecordReport(report);
  const Exports exports = instancesFor(report);
  const std::vector<std::uint16_t> records = {0, 1};

  const std::string csv =
      "\"Sales\",\"North\",\"Widget, large\",1234.50,2024-01-31,n/a,2469,end\r\n";
  EXPECT_EQ(exportWith(exports.csv, report, records), csv + csv);
  const std::string tsv =
      "\"Sales\"\t\"North\"\t\"Widget, large\"\t1234.50\t2024-01-31\tn/a\t2469\tend\r\n";
  EXPECT_EQ(exportWith(exports.tsv, report, records), tsv + tsv);
  const std::string typed =
      "''Sales'' | ''North'' | ''Widget, large'' | 1234.50 | 2024-01-31 | n/a | 2469 | end\r\n";
  EXPECT_EQ(exportWith(exports.typedChr, report, records), typed + typed);
  // The encoded block carries the whole quote.
  EXPECT_EQ(exportWith(exports.replayedChr, report, records), typed + typed);
}

TEST_F(WholeExportTest, GridModeWritesTheGridBetweenTheOpeningAndClosingSections) {
  ReportBuilder report;
  buildGridReport(report);
  const Exports exports = instancesFor(report);
  const std::vector<std::uint16_t> records = {0};

  // The opening fields begin the first row's line; the record's own line end
  // follows the rows; the footer starts after the separator the last cell left.
  EXPECT_EQ(exportWith(exports.csv, report, records),
            "\"Report\",\"Sales\"\"a,b\",1,000,\r\n\"x\",2,2024-02-01\r\n\r\n,end");
  EXPECT_EQ(exportWith(exports.tsv, report, records),
            "\"Report\"\t\"Sales\"\"a,b\"\t1,000\t\r\n\"x\"\t2\t2024-02-01\r\n\r\n\tend");
  const std::string typed =
      "''Report'' | ''Sales''''a,b'' | 1,000 | \r\n''x'' | 2 | 2024-02-01\r\n\r\n | end";
  EXPECT_EQ(exportWith(exports.typedChr, report, records), typed);
  EXPECT_EQ(exportWith(exports.replayedChr, report, records), typed);
}

}  // namespace
}  // namespace sepfmt::test
