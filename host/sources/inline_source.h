// The records of the report's own "data" array.
#pragma once

#include <memory>

#include "host/sources/record_source.h"

namespace sepfmt::host {

std::unique_ptr<RecordSource> openInlineSource(const ReportModel &report);

}  // namespace sepfmt::host
