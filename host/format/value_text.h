// A report value as text: by the field's own report format (what the report
// shows), or by one of the plug-in's format records.
#pragma once

#include "host/format/rendered_text.h"
#include "host/report/report_format.h"
#include "host/report/value.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

// Nothing renders as the empty text.
RenderedText renderByReportFormat(const Value &value, const ReportFormat &format);
// A number by NumberFormatSpec; any other value as its report shows it.
RenderedText renderByNumberSpec(const Value &value, const NumberFormatSpec &spec,
                                const ReportFormat &format);
// A date by DateFormatSpec; any other value as its report shows it.
RenderedText renderByDateSpec(const Value &value, const DateFormatSpec &spec,
                              const ReportFormat &format);

}  // namespace sepfmt::host
