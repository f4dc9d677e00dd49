/*
 * Makes a complete report from data that came without one. impliedReport finds the columns, either
 * by guessing kinds from the first KindSampleRows records of a file or by asking the database to
 * describe the query. It then applies the kinds the user named and builds the report as JSON. The
 * database path first needs queryData to turn the connection text into the report's data member,
 * which queryColumns opens. reportFileText lays the finished JSON out as text for a person to
 * edit.
 */
#include "host/sources/implied_report.h"

#include <algorithm>
#include <filesystem>

#include "host/core/host_error.h"
#include "host/core/input_file.h"
#include "host/core/limits.h"
#include "host/report/report_parser.h"
#include "host/sources/kind_guess.h"
#include "host/sources/record_source.h"
#include "host/values/json_array_reader.h"
#include "host/values/json_reader.h"

namespace sepfmt::host {

namespace {

// A column of the data: its name and the kind its source gives.
struct DataColumn {
  std::string name;
  ValueKind kind = KindString;
};

// Columns by name, in the order they are first met.
class ColumnGuesses {
 public:
  explicit ColumnGuesses(std::string source) : source_(std::move(source)) {}

  // Finds the column or adds it at the end. The reference is good only until the next new name,
  // because adding one may move the vector's elements.
  KindGuess &column(const std::string &name) {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found != names_.end()) return guesses_[static_cast<std::size_t>(found - names_.begin())];
    names_.push_back(name);
    return guesses_.emplace_back();
  }
  // A header's column, which may stand there once only.
  void addHeader(const std::string &name) {
    // column() would quietly merge two equal names, and at(c) would then no longer stand for the
    // c-th field of a record.
    if (std::find(names_.begin(), names_.end(), name) != names_.end())
      fail(ErrorKind::Report, source_ + ": the header line names the column \"" + name +
                                  "\" twice; every column needs a name of its own");
    column(name);
  }
  std::size_t size() const { return names_.size(); }
  KindGuess &at(std::size_t index) { return guesses_[index]; }
  const std::string &nameAt(std::size_t index) const { return names_[index]; }

  std::vector<DataColumn> columns() const {
    std::vector<DataColumn> columns;
    for (std::size_t i = 0; i < names_.size(); ++i)
      columns.push_back({names_[i], guesses_[i].kind()});
    return columns;
  }

 private:
  std::string source_;
  std::vector<std::string> names_;
  // Runs parallel to names_: the guess at an index belongs to the name there. Both grow together,
  // in column() alone.
  std::vector<KindGuess> guesses_;
};

// The first KindSampleRows records of a CSV or TSV file, read as texts.
std::vector<DataColumn> csvColumns(const ImpliedData &data) {
  // The probe is a stand-alone report model with just enough set to read the file: csvHeader needs
  // the source, path and delimiter, and openRecordSource then gets the columns found.
  ReportModel probe;
  probe.path = data.path;
  probe.data.source = DataSource::Csv;
  probe.data.path = data.path;
  probe.data.delimiter = data.source == ImpliedSource::Tsv ? '\t' : ',';
  ColumnGuesses guesses(data.path);
  for (const std::string &name : csvHeader(probe)) {
    guesses.addHeader(name);
    // The size is taken before the push_back below, so it is the index this column is about to
    // get.
    probe.columnsByName.emplace(name, probe.columns.size());
    // Each column is read as KindString, so the guess sees the field's text rather than a
    // converted value.
    probe.columns.push_back({name, std::nullopt, KindString, defaultFormat(KindString), false});
  }
  const std::unique_ptr<RecordSource> source = openRecordSource(probe);
  Record record;
  // The count is tested first, so no record is read beyond the sample.
  for (std::size_t row = 0; row < KindSampleRows && source->next(record); ++row) {
    for (std::size_t c = 0; c < record.size(); ++c) {
      // A field that holds no string adds nothing to its column's guess.
      if (const auto *text = std::get_if<std::string>(&record[c])) guesses.at(c).addText(*text);
    }
  }
  return guesses.columns();
}

// A JSON record's keys in the order it has them, and its values' kinds.
void addJsonRecord(ColumnGuesses &guesses, std::string_view text, const std::string &where) {
  // This parse reports errors with their place, so the second parse of the same text below can do
  // without one.
  const nlohmann::json record = parseJsonText(text, where);
  if (!record.is_object()) fail(ErrorKind::Report, where + ": a record must be a JSON object");
  // The parsed object keeps its keys sorted; their order comes from the text.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(text);
  // A record {"b":1,"a":2} gives the columns b, a. Keys first met in a later record go behind
  // those already known. Both objects come from the same text, so record[key] exists, which a
  // const object requires.
  for (const auto &[key, unused] : ordered.items()) guesses.column(key).addJson(record[key]);
}

std::vector<DataColumn> jsonLinesColumns(const ImpliedData &data) {
  ColumnGuesses guesses(data.path);
  InputFile file(data.path, "data file");
  // Bytes read but not yet taken as lines; it may hold many lines, or the start of one.
  std::string pending;
  char block[DataBlockSize];
  long long line = 0;
  std::size_t rows = 0;
  bool ended = false;
  while (rows < KindSampleRows) {
    const std::size_t newline = pending.find('\n');
    if (newline == std::string::npos && !ended) {
      const std::size_t read = file.read(block, sizeof block);
      // The end is only noted here, so that a last line without a line feed is still taken on the
      // next round.
      if (read == 0) ended = true;
      pending.append(block, read);
      // No line feed stood in `pending` before this read, so up to one block of it may belong to
      // later lines; the limit leaves room for that.
      if (pending.size() > MaxRecordBytes + DataBlockSize)
        fail(ErrorKind::Report, data.path + ": line " + std::to_string(line + 1) +
                                    ": a record longer than the most one record may take");
      continue;
    }
    if (newline == std::string::npos && pending.empty()) break;
    const std::size_t end = newline == std::string::npos ? pending.size() : newline;
    const std::string text = pending.substr(0, end);
    // The line feed goes with its line: from "a\nb" two bytes are erased and "b" stays. At the end
    // of the file everything is erased, and the next round leaves the loop.
    pending.erase(0, newline == std::string::npos ? end : end + 1);
    ++line;
    // A blank line is no record, but it has been counted in `line`, so messages still give the
    // true line number.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    addJsonRecord(guesses, text, data.path + ": line " + std::to_string(line));
    ++rows;
  }
  return guesses.columns();
}

std::vector<DataColumn> jsonArrayColumns(const ImpliedData &data) {
  ColumnGuesses guesses(data.path);
  // The file's text is wrapped as the member "data" of an object, because the streaming parser
  // looks for its array under a member name. The whole file is held in memory even though only the
  // sample is guessed from.
  StreamedJsonDocument wrapped =
      parseStreamedJson("{\"data\":" + readDataFileText(data.path) + "\n}", data.path, "data");
  if (wrapped.streamedAt == NoMember)
    fail(ErrorKind::Report, data.path + ": the file's top level is no array of records");
  JsonArrayReader records(wrapped.text, wrapped.streamedAt);
  std::string_view text;
  for (std::size_t row = 0; row < KindSampleRows && records.next(text); ++row)
    addJsonRecord(guesses, text, data.path + ": data[" + std::to_string(row) + "]");
  return guesses.columns();
}

// Types without a case, such as Time and Timestamp, become texts.
ValueKind kindOfResult(DatabaseType type) {
  switch (type) {
    case DatabaseType::Integer:
    case DatabaseType::Exact:
    case DatabaseType::Float:
      return KindNumber;
    case DatabaseType::Boolean:
      return KindBoolean;
    case DatabaseType::Date:
      return KindDate;
    default:
      return KindString;
  }
}

// The result's columns, from the database's description of the query.
std::vector<DataColumn> queryColumns(const nlohmann::ordered_json &dataMember) {
  // The placeholder column "-" only serves to build the model. It is cleared before the source is
  // opened, so the query need not have a column of that name.
  ReportModel probe =
      parseReport(nlohmann::json{{"columns", {{{"name", "-"}}}},
                                 {"sections", nlohmann::json::array()},
                                 {"data", nlohmann::json::parse(dataMember.dump())}},
                  "the query");
  probe.columns.clear();
  probe.columnsByName.clear();
  const std::unique_ptr<RecordSource> source = openRecordSource(probe);
  std::vector<DataColumn> columns;
  for (const ResultColumn &column : source->resultColumns()) {
    // Columns are found by name from here on, so a second one of the same name could not be told
    // from the first.
    if (std::any_of(columns.begin(), columns.end(),
                    [&column](const DataColumn &c) { return c.name == column.name; }))
      fail(ErrorKind::Report, "the query has two columns named \"" + column.name +
                                  "\"; give one of them another name (AS ...)");
    columns.push_back({column.name, kindOfResult(column.type)});
  }
  return columns;
}

std::string columnList(const std::vector<DataColumn> &columns) {
  std::string list;
  for (const DataColumn &column : columns)
    list += (list.empty() ? "\"" : ", \"") + column.name + "\"";
  return list;
}

// Returns a reference into `columns`, so the caller changes the kind in place. An unknown name is
// a usage error, as it comes from an option, and the message lists the names to choose from.
DataColumn &namedColumn(std::vector<DataColumn> &columns, const std::string &name,
                        const std::string &option) {
  const auto found = std::find_if(columns.begin(), columns.end(),
                                  [&name](const DataColumn &c) { return c.name == name; });
  if (found == columns.end())
    fail(ErrorKind::Usage,
         option + ": the data has no column \"" + name + "\"; its columns: " + columnList(columns));
  return *found;
}

bool startsWith(const std::string &text, std::string_view prefix) {
  // compare() clamps the count to the text's length, so a text shorter than the prefix simply
  // differs.
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

nlohmann::ordered_json queryData(const std::string &connection, const std::string &query) {
  nlohmann::ordered_json data;
  // The order of tests matters. Any "=" marks a PostgreSQL keyword string such as "host=db",
  // unless a prefix says otherwise: "odbc:DSN=x" goes on to the ODBC branch and is stored as
  // "DSN=x". An SQLite path containing "=" therefore needs the sqlite: prefix. SQLite paths are
  // made absolute, so the report does not depend on the directory it is later run from.
  if (startsWith(connection, "postgresql://") || startsWith(connection, "postgres://") ||
      (connection.find('=') != std::string::npos && !startsWith(connection, "odbc:") &&
       !startsWith(connection, "sqlite:")))
    data["postgres"] = connection;
  else if (startsWith(connection, "odbc:"))
    data["odbc"] = connection.substr(5);
  else if (startsWith(connection, "sqlite:"))
    data["sqlite"] = std::filesystem::absolute(connection.substr(7)).string();
  else if (!connection.empty() && connection.find("://") == std::string::npos)
    data["sqlite"] = std::filesystem::absolute(connection).string();
  else
    fail(ErrorKind::Usage,
         "--data-connection: a database of no known kind; give an SQLite file "
         "(PATH or sqlite:PATH), a PostgreSQL server (postgresql://... or "
         "host=...) or an ODBC connection (odbc:...)");
  data["query"] = query;
  return data;
}

nlohmann::ordered_json impliedReport(const ImpliedData &data) {
  nlohmann::ordered_json dataMember;
  std::vector<DataColumn> columns;
  switch (data.source) {
    case ImpliedSource::Csv:
    case ImpliedSource::Tsv:
      columns = csvColumns(data);
      dataMember["csv"] = data.path;
      // A TSV file is a "csv" source with its delimiter spelled out.
      if (data.source == ImpliedSource::Tsv) dataMember["delimiter"] = "\t";
      break;
    case ImpliedSource::JsonLines:
      columns = jsonLinesColumns(data);
      dataMember["jsonl"] = data.path;
      break;
    case ImpliedSource::JsonArray:
      columns = jsonArrayColumns(data);
      dataMember["json"] = data.path;
      break;
    case ImpliedSource::Query:
      dataMember = queryData(data.connection, data.query);
      columns = queryColumns(dataMember);
      break;
  }
  // An empty list must stop here: report["columns"] is created by the first push_back below and
  // would otherwise be missing.
  if (columns.empty()) fail(ErrorKind::Report, data.path + ": the data has no columns");
  for (const std::string &name : data.textColumns)
    namedColumn(columns, name, "--text-columns").kind = KindString;
  // Applied after --text-columns, so a column named by both options gets the kind given here.
  for (const auto &[name, kind] : data.columnKinds)
    namedColumn(columns, name, "--column-kind").kind = kind;

  nlohmann::ordered_json report;
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const DataColumn &column : columns) {
    report["columns"].push_back(
        {{"name", column.name}, {"kind", kindName(column.kind)}, {"asRead", true}});
    fields.push_back({{"column", column.name}});
  }
  report["sections"] = {
      {{"kind", "header"}}, {{"kind", "detail"}, {"fields", fields}}, {{"kind", "footer"}}};
  report["data"] = dataMember;
  return report;
}

// Expects the members "columns", "sections" and "data", as impliedReport sets them; a const JSON
// object must not be indexed by a key it lacks.
std::string reportFileText(const nlohmann::ordered_json &report) {
  // One line for each column, section and field: a report to read and edit.
  const auto lines = [](const nlohmann::ordered_json &array, const std::string &indent) {
    std::string text;
    for (std::size_t i = 0; i < array.size(); ++i)
      text += indent + array[i].dump() + (i + 1 < array.size() ? ",\n" : "\n");
    return text;
  };
  std::string text = "{\n  \"columns\": [\n" + lines(report["columns"], "    ") + "  ],\n";
  text += "  \"sections\": [\n";
  const nlohmann::ordered_json &sections = report["sections"];
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const nlohmann::ordered_json &section = sections[i];
    if (section.contains("fields")) {
      // A copy, so that the fields can be taken out and laid out one to a line while the report
      // stays as it is.
      nlohmann::ordered_json head = section;
      head.erase("fields");
      const std::string opening = head.dump();
      // The head's closing brace is cut off to append the fields: {"kind":"detail"} becomes
      // {"kind":"detail", "fields": [ and so on. The comma is right only while the head keeps at
      // least one other member.
      text += "    " + opening.substr(0, opening.size() - 1) + ", \"fields\": [\n" +
              lines(section["fields"], "      ") + "    ]}";
    } else {
      text += "    " + section.dump();
    }
    // JSON allows no comma after the last element.
    text += i + 1 < sections.size() ? ",\n" : "\n";
  }
  text += "  ],\n  \"data\": " + report["data"].dump() + "\n}\n";
  return text;
}

}  // namespace sepfmt::host
