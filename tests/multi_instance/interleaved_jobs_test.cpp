// Several instances at once, one per format and the formats' variants, each
// over a report of its own: their jobs interleaved record by record on the
// one thread give every host exactly the calls and bytes it gets when its
// job runs alone. The module-wide records (the regional settings, the line
// start) are shared; nothing of one job may reach another, not even through
// the buffers of the instances whose hosts ask for joined writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "build_paths.h"
#include "host/report_building/report_builder.h"
#include "plugin_fixture.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::test {
namespace {

using host::Callback;
using host::HostCall;
using host::MemoryField;
using host::MemoryObject;
using host::MemorySection;
using host::RecordingJobServices;
using host::ReportBuilder;
using host::textOnly;

// One group level; numbers of each numeric way (whole, decimal, currency),
// a date and a text, all formatted by the plug-in's records unless the
// instance takes them as in the report.
std::vector<std::uint16_t> salesReport(ReportBuilder &report) {
  report.groupCount(1);
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Sales"));
  report.groupHeader(1).field(RPX_KIND_TEXT, textOnly("North"));
  MemoryObject &line = report.detail().object();
  line.field(3, textOnly("1,234"));
  line.field(RPX_KIND_DECIMAL, textOnly("2.5"));
  line.field(RPX_KIND_CURRENCY, textOnly("9.99"));
  line.field(RPX_KIND_DATE, textOnly("2024-01-31"));
  line.field(RPX_KIND_TEXT, textOnly("Widget"));
  report.groupFooter(1).field(RPX_KIND_NUMBER_FIRST, textOnly("2,469"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  return {0, 1, 0, 0, 1};
}

// Grid mode: a grid of its own for each record.
std::vector<std::uint16_t> gridReport(ReportBuilder &report) {
  report.mode(GridMode);
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Quarter"));
  MemorySection &detail = report.detail();
  const MemoryField &name = detail.field(RPX_KIND_TEXT);
  const MemoryField &amount = detail.field(RPX_KIND_CURRENCY);
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("total"));
  for (const char *region : {"East", "West", "South"}) {
    host::MemoryCellList &grid = report.cellList(2);
    grid.row().cell(name, textOnly(region)).cell(amount, textOnly("1,000.5"));
    grid.row().emptyCell().cell(amount, textOnly("7"));
  }
  return {0, 0, 0};
}

// Two group levels with hidden details: only records that end a group write.
std::vector<std::uint16_t> summaryReport(ReportBuilder &report) {
  report.groupCount(2);
  report.section(LeadingSection).field(RPX_KIND_OTHER, textOnly("S"));
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Totals"));
  report.groupHeader(1).field(RPX_KIND_TEXT, textOnly("Year"));
  report.groupHeader(2).field(RPX_KIND_TEXT, textOnly("Month"));
  report.detail().visible(0).field(RPX_KIND_TEXT, textOnly("hidden"));
  report.groupFooter(2).field(RPX_KIND_DECIMAL, textOnly("12.25"));
  report.groupFooter(1).field(RPX_KIND_CURRENCY, textOnly("99.5"));
  report.section(FooterSection).field(RPX_KIND_DATE, textOnly("2024-12-31"));
  return {0, 1, 0, 2, 0, 1};
}

// A host whose formatValue shows what the plug-in's record asked for: the
// decimal places and rounding code of a number, the order and separator of a
// date. A cell keeps the text its own format gives it.
class ShowingHost {
 public:
  ShowingHost(const ReportBuilder &report, std::uint32_t capabilities)
      : report_(report), recorder_(report) {
    recorder_.askFor(capabilities);
    recorder_.setFormatter([this](const FieldItem *, const void *spec, std::uintptr_t value) {
      return format(spec, value);
    });
  }

  RecordingJobServices &recorder() { return recorder_; }

  // The calls as one text: what the host saw, in order.
  std::string transcript() const {
    std::string text;
    for (const HostCall &call : recorder_.calls()) {
      text += host::callbackName(call.callback);
      text += " " + std::to_string(call.atBoundary) + " " + std::to_string(call.decimalPlaces) +
              " " + std::to_string(call.roundingCode) + " [" + call.data + "]\n";
    }
    return text;
  }

 private:
  const FormattedText *format(const void *spec, std::uintptr_t value) {
    const FormattedText *own = report_.formattedTextOf(value);
    const std::string shown = own != nullptr && own->text != nullptr ? own->text : "";
    const std::uint16_t size = *static_cast<const std::uint16_t *>(spec);
    std::string text = shown;
    if (size == sizeof(NumberFormatSpec)) {
      const auto *number = static_cast<const NumberFormatSpec *>(spec);
      text += "@" + std::to_string(number->decimalPlaces) + "/" +
              std::to_string(number->roundingCode) + number->decimalChar;
    } else if (size == sizeof(DateFormatSpec)) {
      const auto *date = static_cast<const DateFormatSpec *>(spec);
      text += "@" + std::to_string(date->dateOrder) + date->firstSeparator;
    }
    FormattedText &answer = answers_.emplace_back();
    answer.size = sizeof answer;
    answer.text = texts_.emplace_back(text).c_str();
    return &answer;
  }

  const ReportBuilder &report_;
  RecordingJobServices recorder_;
  std::deque<std::string> texts_;
  std::deque<FormattedText> answers_;
};

// One instance and the report it exports.
struct Exporter {
  Exporter(const char *name, Bytes block) : name(name), block(std::move(block)) {}

  const char *name;
  Bytes block;
  ReportBuilder report;
  std::vector<std::uint16_t> records;
  RpxInstance *instance = nullptr;
  std::uint32_t capabilities = 0;  // what its hosts ask for
};

class InterleavedJobs : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    if (HasFatalFailure()) return;
    // Read at every job start: the same settings for every job here.
    const std::string profile =
        std::string(buildPaths::testData) + "/multi_instance/data/regional.ini";
    setenv("SEPFMT_PROFILE", profile.c_str(), 1);
    add("csv_regional_formats", RPX_FORMAT_CSV, commaTabBlock(0, 0), salesReport);
    add("tsv_grid", RPX_FORMAT_TSV, commaTabBlock(0, 0), gridReport);
    add("chr_summaries", RPX_FORMAT_CHR, charSepBlock(" | ", '\'', 0, 0), summaryReport);
    add("csv_report_formats", RPX_FORMAT_CSV, commaTabBlock(1, 1), salesReport);
    add("chr_outside_catalogue_without_quote", 7, charSepBlock(";", 0, 0, 1), salesReport);
  }

  void add(const char *name, std::uint32_t formatId, Bytes block,
           std::vector<std::uint16_t> (*build)(ReportBuilder &)) {
    Exporter &exporter =
        *exporters_.emplace_back(std::make_unique<Exporter>(name, std::move(block)));
    exporter.records = build(exporter.report);
    // Every other one in joined writes.
    if (exporters_.size() % 2 == 1) exporter.capabilities = RPX_JOB_JOINED_WRITES;
    exporter.instance = create(formatId, exporter.block.data(), exporter.report.report());
  }

  std::vector<std::unique_ptr<Exporter>> exporters_;
};

TEST_F(InterleavedJobs, EachHostGetsWhatItsJobAloneGivesIt) {
  std::vector<std::string> alone;
  for (const auto &exporter : exporters_) {
    ShowingHost host(exporter->report, exporter->capabilities);
    ASSERT_EQ(plugin().startJob(exporter->instance, host.recorder().services()), StatusOk);
    for (std::uint16_t groupsEnded : exporter->records) {
      ASSERT_EQ(plugin().processRecord(exporter->instance, groupsEnded, 0), StatusOk);
    }
    ASSERT_EQ(plugin().endJob(exporter->instance), StatusOk);
    EXPECT_FALSE(host.recorder().output().empty()) << exporter->name;
    alone.push_back(host.transcript());
  }

  // Staggered: instance i starts in round i and then writes one record a
  // round, so starts, records and ends of different jobs alternate.
  std::vector<std::unique_ptr<ShowingHost>> hosts;
  for (const auto &exporter : exporters_) {
    hosts.push_back(std::make_unique<ShowingHost>(exporter->report, exporter->capabilities));
  }
  for (std::size_t round = 0, running = exporters_.size(); running != 0; ++round) {
    for (std::size_t i = 0; i < exporters_.size() && i <= round; ++i) {
      const Exporter &exporter = *exporters_[i];
      const std::size_t step = round - i;
      if (step == 0) {
        ASSERT_EQ(plugin().startJob(exporter.instance, hosts[i]->recorder().services()), StatusOk);
      }
      if (step < exporter.records.size()) {
        ASSERT_EQ(plugin().processRecord(exporter.instance, exporter.records[step], 0), StatusOk);
      } else if (step == exporter.records.size()) {
        ASSERT_EQ(plugin().endJob(exporter.instance), StatusOk);
        --running;
      }
    }
  }

  for (std::size_t i = 0; i < exporters_.size(); ++i) {
    EXPECT_EQ(hosts[i]->transcript(), alone[i]) << exporters_[i]->name;
  }
}

// An encoded block stays valid and unchanged until its own instance encodes
// again, whatever the other instances encode meanwhile.
TEST_F(InterleavedJobs, EncodedBlocksStayWithTheirInstance) {
  std::vector<std::pair<const void *, std::uint16_t>> blocks;
  for (const auto &exporter : exporters_) {
    const void *block = nullptr;
    std::uint16_t size = 0;
    ASSERT_EQ(plugin().encodeFormatOptions(exporter->instance, &block, &size), StatusOk);
    blocks.emplace_back(block, size);
  }
  for (std::size_t i = 0; i < exporters_.size(); ++i) {
    EXPECT_EQ(bytesOf(blocks[i].first, blocks[i].second), exporters_[i]->block)
        << exporters_[i]->name;
  }
}

}  // namespace
}  // namespace sepfmt::test
