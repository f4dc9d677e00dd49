// Reads a report file (JSON; docs/report-format.md gives the schema).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/report/report_model.h"

namespace sepfmt::host {

// Throws HostError(ErrorKind::Report) naming the file and the place of the
// first fault.
ReportModel readReportFile(const std::string &path);
// The same for a report already in memory, read as its JSON text; `path`
// names it in messages and anchors relative data file names.
ReportModel parseReport(const nlohmann::json &document, const std::string &path);
// The same from the report's text (a report on standard input).
ReportModel parseReportText(std::string text, const std::string &path);
// The whole text of a data file (a JSON array of records, at most
// MaxReportFileBytes). Throws HostError(ErrorKind::Report).
std::string readDataFileText(const std::string &path);

}  // namespace sepfmt::host
