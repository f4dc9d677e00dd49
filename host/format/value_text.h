// A report value as text: by the field's own report format (what the report
// shows), or by one of the plug-in's format records.
#pragma once

#include "host/format/rendered_text.h"
#include "host/report/report_format.h"
#include "host/values/value.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

// Each writes into `out`, whose storage is reused, or returns a new text.

// Nothing renders as the empty text.
void renderByReportFormat(const Value &value, const ReportFormat &format, RenderedText &out);
RenderedText renderByReportFormat(const Value &value, const ReportFormat &format);
// A number by the style of a NumberFormatSpec (styleFromSpec); any other
// value as its report shows it.
void renderByNumberStyle(const Value &value, const NumberStyle &style, const ReportFormat &format,
                         RenderedText &out);
RenderedText renderByNumberSpec(const Value &value, const NumberFormatSpec &spec,
                                const ReportFormat &format);
// A date by DateFormatSpec; any other value as its report shows it.
void renderByDateSpec(const Value &value, const DateFormatSpec &spec, const ReportFormat &format,
                      RenderedText &out);
RenderedText renderByDateSpec(const Value &value, const DateFormatSpec &spec,
                              const ReportFormat &format);

}  // namespace sepfmt::host
