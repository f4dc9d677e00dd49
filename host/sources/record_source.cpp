/*
 * Picks the reader for a report's records by the kind of its data source, and turns one JSON
 * object into a record. The two open functions choose apart: every kind listed here has a plain
 * source that is read from start to end, while CSV and JSON Lines alone also have readers that can
 * start at a line. A null from the second choice is therefore an answer, not a failure.
 */
#include "host/sources/record_source.h"

#include <nlohmann/json.hpp>

#include "host/core/host_error.h"
#include "host/sources/csv_source.h"
#include "host/sources/inline_source.h"
#include "host/sources/json_lines_source.h"
#include "host/sources/odbc_source.h"
#include "host/sources/postgres_source.h"
#include "host/sources/sqlite_source.h"

namespace sepfmt::host {

std::unique_ptr<DataFileReaders> openDataFileReaders(const ReportModel &report) {
  if (report.data.source == DataSource::Csv) return openCsvReaders(report);
  if (report.data.source == DataSource::JsonLines) return openJsonLinesReaders(report);
  return nullptr;
}

void recordFromJson(const ReportModel &report, const nlohmann::json &object, Record &record,
                    const ValuePlace &where) {
  if (!object.is_object())
    fail(ErrorKind::Report, where.text() + ": a record must be a JSON object");
  // Clears what an earlier row left in `record`, so a column whose key is absent stays empty
  // instead of repeating the old value.
  record.assign(report.columns.size(), std::monostate{});
  for (const auto &[key, value] : object.items()) {
    const std::size_t column = report.findColumn(key);
    if (column == NoColumn)
      fail(ErrorKind::Report, where.text() + ": unknown column \"" + key + "\"");
    const Column &known = report.columns[column];
    const ValuePlace place{where.where, key, where.line};
    if (known.asRead) checkAsRead(known.kind, value, place);
    record[column] = valueFromJson(known.kind, value, place);
  }
}

std::unique_ptr<RecordSource> openRecordSource(const ReportModel &report) {
  switch (report.data.source) {
    case DataSource::Inline:
      return openInlineSource(report);
    case DataSource::Csv:
      return openCsvSource(report);
    case DataSource::JsonLines:
      return openJsonLinesSource(report, DataFilePlace{});
    case DataSource::Sqlite:
      return openSqliteSource(report);
    case DataSource::Postgres:
      return openPostgresSource(report);
    case DataSource::Odbc:
      return openOdbcSource(report);
  }
  // Reached only by a value outside the cases above; with no default there, a compiler can warn of
  // an enumerator left out.
  return nullptr;
}

}  // namespace sepfmt::host
