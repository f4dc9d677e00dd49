// A report as the host knows it: columns, group levels, sections with their
// fields, the grid of a grid report, and where its records come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/report/report_format.h"
#include "host/values/value.h"

namespace sepfmt::host {

struct Column {
  std::string name;
  std::optional<std::string> title;  // for the header row, when the file gives one; else the name
  ValueKind kind = KindString;
  ReportFormat format;
  // Values are written as the data has them (asReadFormat); one of another
  // form is refused, never converted.
  bool asRead = false;
};

enum class FieldSource { Column, Constant, Summary };
enum class SummaryFunction { Sum, Count, Minimum, Maximum };
enum class SummaryScope { Group, Report };

inline constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);

struct Summary {
  SummaryFunction function = SummaryFunction::Sum;
  SummaryScope scope = SummaryScope::Report;
  std::uint16_t level = 0;        // group level for SummaryScope::Group
  std::size_t column = NoColumn;  // NoColumn for a count of records
};

struct FieldModel {
  FieldSource source = FieldSource::Constant;
  std::size_t column = NoColumn;  // FieldSource::Column
  Value constant;                 // FieldSource::Constant
  Summary summary;                // FieldSource::Summary
  ValueKind kind = KindString;
  ReportFormat format;
  bool skip = false;
  std::optional<std::string> title;  // for the header row, when the file gives one
  std::string where;                 // its place in the report file, for messages
};

struct SectionModel {
  std::uint16_t kind = 0;    // LeadingSection ... TrailingSection, or any other code
  std::uint16_t number = 0;  // group level, or the detail's repetition count
  bool visible = true;
  bool boundaryOnly = false;  // fields are empty unless the section is at a boundary
  std::vector<FieldModel> fields;
};

struct GroupModel {
  std::vector<std::size_t> keyColumns;
};

// A cross-tab: one row per value of `rowColumn`, one column per value of
// `columnColumn` (both in order of first appearance), each cell the summary
// of `cell` over the records of that row and column.
struct GridModel {
  std::size_t rowColumn = NoColumn;
  std::size_t columnColumn = NoColumn;
  FieldModel cell;  // a summary field: function and column
  std::string corner;
  std::optional<std::string> totalLabel;  // a total row and column when set
};

enum class DataSource { Inline, Csv, JsonLines, Sqlite, Postgres, Odbc };

struct DataModel {
  DataSource source = DataSource::Inline;
  // DataSource::Inline: the report's text, read one record at a time from
  // the opening bracket of its "data" array at `inlineAt`.
  std::shared_ptr<const std::string> inlineText = std::make_shared<const std::string>("[]");
  std::size_t inlineAt = 0;
  std::string path;      // files and SQLite databases, resolved
  char delimiter = ',';  // DataSource::Csv
  // DataSource::Postgres: libpq's connection text; DataSource::Odbc: an
  // ODBC connection text. Either may hold a password.
  std::string connection;
  std::string query;  // the databases: the SQL whose rows are the records
  // DataSource::Postgres: the result column whose values are unique and
  // ascend in the query's order ("key"); empty when none is named.
  std::string key;

  // Inline records of their own: `array` is the text of a JSON array.
  void setInlineRecords(std::string array) {
    source = DataSource::Inline;
    inlineText = std::make_shared<const std::string>(std::move(array));
    inlineAt = 0;
  }
};

// Column names looked up as views, without a copy of the name.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

struct ReportModel {
  std::string path;  // the report file
  bool gridMode = false;
  std::vector<Column> columns;
  std::vector<GroupModel> groups;  // level 1 first
  std::vector<SectionModel> sections;
  std::optional<GridModel> grid;
  DataModel data;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> columnsByName;

  // The index of the column of that name, or NoColumn.
  std::size_t findColumn(std::string_view name) const {
    const auto found = columnsByName.find(name);
    return found == columnsByName.end() ? NoColumn : found->second;
  }
};

}  // namespace sepfmt::host
