/*
 * Turns a report value into a prefix, text and suffix by testing which type it holds. A number
 * goes to renderNumber and a date with a spec to appendDateBySpec; a value that the given style or
 * spec does not cover falls back to renderByReportFormat. The forms that return a RenderedText
 * fill a local one through the form that takes `out`, so the choice is made in one place.
 */
#include "host/format/value_text.h"

#include "host/format/date_text.h"
#include "host/format/number_format_styles.h"
#include "host/format/number_text.h"

namespace sepfmt::host {

void renderByReportFormat(const Value &value, const ReportFormat &format, RenderedText &out) {
  if (const auto *number = std::get_if<Decimal>(&value)) {
    renderNumber(*number, format.number, out);
    return;
  }
  // renderNumber replaces all three parts itself, but the branches below write just the text.
  // Without the clearing, a reused `out` would keep the sign or symbol of an earlier number, and a
  // value of none of the types tested would show the earlier text.
  out.prefix.clear();
  out.text.clear();
  out.suffix.clear();
  if (const auto *truth = std::get_if<bool>(&value))
    out.text = *truth ? format.trueText : format.falseText;
  if (const auto *date = std::get_if<Date>(&value))
    appendDatePattern(out.text, {*date, {}}, format.pattern);
  if (const auto *time = std::get_if<TimeOfDay>(&value))
    appendDatePattern(out.text, {{}, *time}, format.pattern);
  if (const auto *moment = std::get_if<DateTime>(&value))
    appendDatePattern(out.text, *moment, format.pattern);
  if (const auto *text = std::get_if<std::string>(&value)) out.text = *text;
}

RenderedText renderByReportFormat(const Value &value, const ReportFormat &format) {
  RenderedText result;
  renderByReportFormat(value, format, result);
  return result;
}

void renderByNumberStyle(const Value &value, const NumberStyle &style, const ReportFormat &format,
                         RenderedText &out) {
  if (const auto *number = std::get_if<Decimal>(&value))
    renderNumber(*number, style, out);
  else
    renderByReportFormat(value, format, out);
}

RenderedText renderByNumberSpec(const Value &value, const NumberFormatSpec &spec,
                                const ReportFormat &format) {
  RenderedText result;
  renderByNumberStyle(value, styleFromSpec(spec), format, result);
  return result;
}

void renderByDateSpec(const Value &value, const DateFormatSpec &spec, const ReportFormat &format,
                      RenderedText &out) {
  // A DateTime is not a Date here, so it too is written by the report's pattern.
  const auto *date = std::get_if<Date>(&value);
  if (date == nullptr) {
    renderByReportFormat(value, format, out);
    return;
  }
  out.prefix.clear();
  out.text.clear();
  out.suffix.clear();
  appendDateBySpec(out.text, *date, spec);
}

RenderedText renderByDateSpec(const Value &value, const DateFormatSpec &spec,
                              const ReportFormat &format) {
  RenderedText result;
  renderByDateSpec(value, spec, format, result);
  return result;
}

}  // namespace sepfmt::host
