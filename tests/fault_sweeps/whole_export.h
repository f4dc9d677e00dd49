// A whole export as a host makes it, through a loaded plug-in: start the
// module, create the instance (from a kept block or through the dialogs),
// encode, decode and free its options, run the job, release the instance and
// stop the module. The first failing step ends the export; the host still
// releases what it holds and stops the module, as it must.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/report_building/report_builder.h"
#include "loaded_plugin.h"
#include "sepfmt/rpx.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::test {

// One export of the sweeps: a format, a mode and where the options come from.
struct ExportScenario {
  const char *name;
  std::uint32_t formatId;
  bool gridMode;
  // Empty: the dialogs, accepted as they open.
  std::vector<std::uint8_t> block;
};

// The report of the scenario's mode, and the groupsEnded word of each record.
std::vector<std::uint16_t> buildScenarioReport(host::ReportBuilder &report, bool gridMode);

struct ExportResult {
  std::uint16_t status = StatusOk;  // of the first step that failed
  std::string failedStep;           // its name, empty when none failed
  int dialogsShown = 0;
};

// `afterStep`, when given, is called with the name of every step once it
// has returned.
ExportResult runWholeExport(LoadedPlugin &plugin, const ExportScenario &scenario,
                            const host::ReportBuilder &report,
                            const std::vector<std::uint16_t> &records,
                            host::RecordingJobServices &host,
                            const std::function<void(const char *step)> &afterStep = {});

}  // namespace sepfmt::test
