#include "host/format/value_text.h"

#include "host/format/date_text.h"
#include "host/format/number_text.h"
#include "host/format/spec_styles.h"

namespace sepfmt::host {

RenderedText renderByReportFormat(const Value &value, const ReportFormat &format) {
  RenderedText result;
  if (const auto *number = std::get_if<Decimal>(&value))
    return renderNumber(*number, format.number);
  if (const auto *truth = std::get_if<bool>(&value))
    result.text = *truth ? format.trueText : format.falseText;
  if (const auto *date = std::get_if<Date>(&value))
    result.text = renderDatePattern({*date, {}}, format.pattern);
  if (const auto *time = std::get_if<TimeOfDay>(&value))
    result.text = renderDatePattern({{}, *time}, format.pattern);
  if (const auto *moment = std::get_if<DateTime>(&value))
    result.text = renderDatePattern(*moment, format.pattern);
  if (const auto *text = std::get_if<std::string>(&value)) result.text = *text;
  return result;
}

RenderedText renderByNumberSpec(const Value &value, const NumberFormatSpec &spec,
                                const ReportFormat &format) {
  if (const auto *number = std::get_if<Decimal>(&value))
    return renderNumber(*number, styleFromSpec(spec));
  return renderByReportFormat(value, format);
}

RenderedText renderByDateSpec(const Value &value, const DateFormatSpec &spec,
                              const ReportFormat &format) {
  if (const auto *date = std::get_if<Date>(&value)) return {"", renderDateBySpec(*date, spec), ""};
  return renderByReportFormat(value, format);
}

}  // namespace sepfmt::host
