// The header row: one line of the columns' titles before the export,
// written by the plug-in itself through a job of its own, so that its
// separator, quote texts and line end are exactly the export's. The job
// runs over a report laid out as the export's (the same sections, their
// visibility, repetitions and skipped fields), every field a text constant
// holding its title, and one record that ends every group.
#pragma once

#include <cstdint>
#include <vector>

#include "host/output/output_sink.h"
#include "host/plugin/plugin_session.h"
#include "host/report/report_model.h"

namespace sepfmt::host {

// A field's title: its own "title", else its column's title or name; a
// summary's is its function and column ("sum of amount", "count"); a
// constant's is empty.
std::string fieldTitle(const ReportModel &model, const FieldModel &field);

// The report of the header row's job. Throws HostError(ErrorKind::Usage)
// for a grid report (its grid has a heading row of its own) and
// HostError(ErrorKind::Report) for a title the plug-in cannot write.
ReportModel headerRowReport(const ReportModel &model);

// Runs the header row's job on an instance of `formatId` made from `block`.
void writeHeaderRow(const PluginSession &session, const ReportModel &model, std::uint32_t formatId,
                    const std::vector<std::uint8_t> &block, OutputSink &sink);

}  // namespace sepfmt::host
