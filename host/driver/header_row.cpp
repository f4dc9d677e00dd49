/*
 * Derives from a report model a second one whose fields are constant titles, and runs it as an
 * ordinary export job into the same sink as the caller's. The same sections, groups and skip
 * settings are carried over, so the plug-in lays out titles as it does values. Grid reports and
 * overlong titles are refused while the model is derived, before the plug-in instance for the
 * titles is made.
 */
#include "host/driver/header_row.h"

#include "host/core/host_error.h"
#include "host/core/limits.h"
#include "host/driver/export_job.h"
#include "host/driver/host_report.h"
#include "host/plugin/format_instance.h"

namespace sepfmt::host {

namespace {

const char *summaryName(SummaryFunction function) {
  switch (function) {
    case SummaryFunction::Sum:
      return "sum";
    case SummaryFunction::Count:
      return "count";
    case SummaryFunction::Minimum:
      return "min";
    case SummaryFunction::Maximum:
      return "max";
  }
  return "";
}

std::string columnTitle(const Column &column) {
  return column.title.value_or(column.name);
}

}  // namespace

std::string fieldTitle(const ReportModel &model, const FieldModel &field) {
  // A title of the field's own wins for every source, a constant's included.
  if (field.title) return *field.title;
  switch (field.source) {
    case FieldSource::Column:
      return columnTitle(model.columns[field.column]);
    case FieldSource::Summary:
      // A summary over no column, such as a count of records, has only its function to name.
      if (field.summary.column == NoColumn) return summaryName(field.summary.function);
      return std::string(summaryName(field.summary.function)) + " of " +
             columnTitle(model.columns[field.summary.column]);
    case FieldSource::Constant:
      break;
  }
  return "";
}

ReportModel headerRowReport(const ReportModel &model) {
  if (model.gridMode)
    fail(ErrorKind::Usage,
         "--header-row: a grid report's grid begins with a heading row of its own");
  ReportModel header;
  header.path = model.path;
  header.columns = model.columns;
  header.columnsByName = model.columnsByName;
  header.groups = model.groups;
  for (const SectionModel &section : model.sections) {
    SectionModel &titles = header.sections.emplace_back();
    titles.kind = section.kind;
    titles.number = section.number;
    titles.visible = section.visible;
    for (const FieldModel &field : section.fields) {
      FieldModel &title = titles.fields.emplace_back();
      title.source = FieldSource::Constant;
      title.kind = KindString;
      // The field's own format is for its values; a title is text and takes the default string
      // format.
      title.format = defaultFormat(KindString);
      title.skip = field.skip;
      // Keeps the place of the original field, so that messages about the title can point to it.
      title.where = field.where;
      std::string text = fieldTitle(model, field);
      if (text.size() > MaxValueBytes)
        fail(ErrorKind::Report, model.path + ": " + field.where + ": a title of " +
                                    std::to_string(text.size()) + " bytes, more than the " +
                                    std::to_string(MaxValueBytes) +
                                    " the plug-in writes of one value");
      title.constant = std::move(text);
    }
  }
  // The fields are constants, so the record needs no values. Being both first and last, it starts
  // and ends every group level.
  header.data.setInlineRecords("[{}]");  // one empty record
  return header;
}

void writeHeaderRow(const PluginSession &session, const ReportModel &model, std::uint32_t formatId,
                    const std::vector<std::uint8_t> &block, OutputSink &sink) {
  // The order matters: the report keeps a reference to this model, and the instance is made from
  // the report's description. As locals they are destroyed in reverse, so the model goes last.
  const ReportModel header = headerRowReport(model);
  const HostReport report(header);
  const FormatInstance instance(session, report.description(), formatId, block.data());
  const std::unique_ptr<RecordSource> record = openRecordSource(header);
  runExportJob(session.entryPoints(), instance, report, *record, sink);
}

}  // namespace sepfmt::host
