/*
 * Builds the report that an export reads and drives a loaded plug-in through one export, from
 * module start to module stop. The builder returns one groupsEnded word per record, and the driver
 * passes those words to processRecord in order. Inside the driver a lambda keeps the first failure
 * in the result, and a flag combined with && skips the job steps that follow it. The releases
 * stand outside that flag, so a failed step does not skip them.
 */
#include "whole_export.h"

namespace sepfmt::test {
namespace {

using host::MemoryCellList;
using host::MemoryField;
using host::MemoryObject;
using host::MemorySection;
using host::ReportBuilder;
using host::textOnly;

// Accepts every dialog as it opens and counts them.
std::int16_t acceptDialog(void *context, RpxDialogView *) {
  // The context is the address of dialogsShown in the running export's result.
  ++*static_cast<int *>(context);
  return IDOK;
}

// Every section kind, one group level, fields of each way of fetching.
std::vector<std::uint16_t> recordReport(ReportBuilder &report) {
  report.groupCount(1);
  report.section(LeadingSection).field(RPX_KIND_OTHER, textOnly("L"));
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Sales"));
  report.groupHeader(1).field(RPX_KIND_TEXT, textOnly("North"));
  MemoryObject &line = report.detail().object();
  line.field(RPX_KIND_TEXT, textOnly("Widget, large"));
  // The two texts differ, so the output shows which of them was fetched.
  line.field(RPX_KIND_DECIMAL, textOnly("1,234.50")).formattedText(textOnly("1234.5"));
  line.field(RPX_KIND_DATE, textOnly("2024-01-31")).formattedText(textOnly("01/31/24"));
  line.field(RPX_KIND_OTHER, textOnly("n/a"));
  report.groupFooter(1).field(RPX_KIND_NUMBER_FIRST, textOnly("2,469"));
  report.section(ClosingSection).field(RPX_KIND_OTHER, textOnly("C"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  report.section(TrailingSection).field(RPX_KIND_MEMO, textOnly("T"));
  return {0, 1, 1};
}

// Opening and closing sections around one grid per record, with an empty cell.
std::vector<std::uint16_t> gridReport(ReportBuilder &report) {
  report.mode(GridMode);
  report.section(LeadingSection).field(RPX_KIND_TEXT, textOnly("Report"));
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Sales"));
  MemorySection &detail = report.detail();
  // These references are used again after later field() calls, so the builder has to keep its
  // fields in place.
  const MemoryField &name = detail.field(RPX_KIND_TEXT);
  const MemoryField &count = detail.field(RPX_KIND_NUMBER_FIRST);
  const MemoryField &day = detail.field(RPX_KIND_DATE);
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  for (const char *first : {"a,b", "c"}) {
    // One grid for each of the two records returned below; the two counts must agree.
    MemoryCellList &grid = report.cellList(3);
    grid.row().cell(name, textOnly(first)).cell(count, textOnly("1,000")).emptyCell();
    grid.row().cell(name, textOnly("x")).cell(count, textOnly("2")).cell(day, textOnly("2024"));
  }
  return {0, 0};
}

}  // namespace

std::vector<std::uint16_t> buildScenarioReport(ReportBuilder &report, bool gridMode) {
  return gridMode ? gridReport(report) : recordReport(report);
}

ExportResult runWholeExport(LoadedPlugin &plugin, const ExportScenario &scenario,
                            const ReportBuilder &report, const std::vector<std::uint16_t> &records,
                            host::RecordingJobServices &host,
                            const std::function<void(const char *step)> &afterStep) {
  ExportResult result;
  // Records the first failure; true while the export goes on.
  auto step = [&](const char *name, std::uint16_t status) {
    if (afterStep) afterStep(name);
    // An empty failedStep means nothing has failed yet, so a later failure cannot replace the
    // first.
    if (status != StatusOk && result.failedStep.empty()) {
      result.status = status;
      result.failedStep = name;
    }
    return status == StatusOk;
  };

  const bool dialogs = scenario.block.empty();
  plugin.setDialogPresenter(dialogs ? &acceptDialog : nullptr, &result.dialogsShown);
  if (step("initialize", plugin.initialize(0))) {
    RpxInstance *instance = nullptr;
    const FileTypeList *fileTypes = nullptr;
    const void *options = dialogs ? nullptr : scenario.block.data();
    if (step("create", plugin.initExportFormat(0, report.report(), scenario.formatId, options,
                                               &instance, &fileTypes))) {
      const void *block = nullptr;
      std::uint16_t size = 0;
      void *record = nullptr;
      // When encode fails, decode is skipped and record stays null, so there is nothing to free.
      bool going = step("encode", plugin.encodeFormatOptions(instance, &block, &size)) &&
                   step("decode", plugin.decodeFormatOptions(instance, &record));
      if (record != nullptr) plugin.freeFormatOptions(scenario.formatId, record);
      going = going && step("start", plugin.startJob(instance, host.services()));
      // After a failure the loop still runs out, but && keeps processRecord from being called.
      for (std::uint16_t groupsEnded : records) {
        going = going && step("record", plugin.processRecord(instance, groupsEnded, 0));
      }
      going = going && step("end", plugin.endJob(instance));
      // Reached only when create succeeded, whatever became of the job.
      plugin.termExportFormat(instance, 0);
    }
  }
  plugin.terminate();
  // The presenter's context points into the local result, so it must be withdrawn before the
  // function returns.
  plugin.setDialogPresenter(nullptr, nullptr);
  return result;
}

}  // namespace sepfmt::test
