// One export job: RPXSTARTJOB, one RPXPROCESSRECORD per report record with
// the number of group levels that end with it (found by reading one record
// ahead), and RPXENDJOB. In a grid report a report record is the data of
// one innermost group (all the data when there are no groups), shown as one
// grid.
#pragma once

#include <functional>
#include <string>

#include "host/driver/job_host.h"
#include "host/plugin/format_instance.h"
#include "host/report/record_source.h"

namespace sepfmt::host {

// Called after every report record with the count so far and how far the
// data has been read (0 to 1, negative when unknown).
using ProgressListener = std::function<void(unsigned long long records, double fraction)>;

// What an export may need a word about though it succeeds, each said once
// at the end of the job.
enum class JobWarning {
  GroupOrder,        // a group's key came back after its group ended
  DecimalComma,      // a decimal comma of the report may be taken for a thousands separator
  EmptyDecimalMark,  // the regional decimal mark was empty, "." written instead
};
using WarningListener = std::function<void(JobWarning warning, const std::string &message)>;

// Throws HostError: ErrorKind::Status for a plug-in status (or the host's
// own failure behind a host status), ErrorKind::Report for a bad record.
// Returns the number of report records processed.
unsigned long long runExportJob(const EntryPoints &entryPoints, const FormatInstance &instance,
                                const HostReport &report, RecordSource &source, OutputSink &sink,
                                const ProgressListener &progress = {},
                                const WarningListener &warn = {});

}  // namespace sepfmt::host
