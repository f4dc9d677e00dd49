// One export job: RPXSTARTJOB, one RPXPROCESSRECORD per report record with
// the number of group levels that end with it (found by reading one record
// ahead), and RPXENDJOB. In a grid report a report record is the data of
// one innermost group (all the data when there are no groups), shown as one
// grid.
#pragma once

#include "host/driver/job_host.h"
#include "host/driver/job_listeners.h"
#include "host/plugin/format_instance.h"
#include "host/sources/record_source.h"

namespace sepfmt::host {

// Throws HostError: ErrorKind::Status for a plug-in status (or the host's
// own failure behind a host status), ErrorKind::Report for a bad record.
// Returns the number of report records processed.
unsigned long long runExportJob(const EntryPoints &entryPoints, const FormatInstance &instance,
                                const HostReport &report, RecordSource &source, OutputSink &sink,
                                const ProgressListener &progress = {},
                                const WarningListener &warn = {});

}  // namespace sepfmt::host
