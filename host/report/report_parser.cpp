/*
 * Turns the JSON of a report into a ReportModel and stops at the first thing that breaks the
 * schema. The entry points at the end get a StreamedJsonDocument, a tree plus the text that holds
 * the records, and hand it to a Parser that fills one model step by step. Later steps look up what
 * earlier ones stored: names resolve against the columns, and group levels are checked against the
 * groups. The records are not turned into values here; the model gets their text and position, or
 * the file or query they come from.
 */
#include "host/report/report_parser.h"

#include <filesystem>

#include "host/core/host_error.h"
#include "host/core/input_file.h"
#include "host/core/limits.h"
#include "host/values/json_reader.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

namespace {

using nlohmann::json;

struct SectionKindName {
  const char *name;
  std::uint16_t kind;
};

// The kinds a report can give by name. parseSectionKind compares them exactly, so "Detail" with a
// capital is unknown.
constexpr SectionKindName sectionKindNames[] = {
    {"leading", LeadingSection}, {"header", HeaderSection},    {"groupHeader", GroupHeader},
    {"detail", DetailSection},   {"groupFooter", GroupFooter}, {"closing", ClosingSection},
    {"footer", FooterSection},   {"trailing", TrailingSection}};

// The key of the records, whose array is read from the text one at a time.
constexpr std::string_view DataKey = "data";

// Works for one report: parse moves the records' text in and the finished model out, so a second
// call on the same object would not start from a fresh model.
class Parser {
 public:
  // The path goes in first because fail, besideReport and the format messages read it from the
  // model.
  explicit Parser(const std::string &path) { model_.path = path; }

  ReportModel parse(StreamedJsonDocument &streamed) {
    inlineText_ = std::move(streamed.text);
    inlineAt_ = streamed.streamedAt;
    json &document = streamed.tree;
    // Comes before the lookups because value() throws the library's own type error on anything but
    // an object; this check turns that into a report error.
    requireObject(document, "the report",
                  {"mode", "columns", "groups", "sections", "grid", "data"});
    model_.gridMode = parseMode(document.value("mode", json("record")));
    // The order matters from here on. Groups, sections and the grid find columns by name, and a
    // summary over a group is checked against the number of groups, so both lists must be complete
    // before the sections are parsed.
    parseColumns(member(document, "columns", "the report"));
    if (document.contains("groups")) parseGroups(document["groups"]);
    parseSections(member(document, "sections", "the report"));
    // The mode and the grid must agree both ways: a grid report needs "grid", and a record report
    // that has one is refused instead of having it ignored.
    if (model_.gridMode) {
      parseGrid(member(document, "grid", "a grid report"));
      for (const SectionModel &section : model_.sections) {
        // A grid report may still list a detail section, for example to set its repeat count, and
        // an empty "fields" array passes.
        if (section.kind == DetailSection && !section.fields.empty())
          fail("the detail section of a grid report shows the grid; it has no \"fields\"");
      }
    } else if (document.contains("grid")) {
      fail("\"grid\" belongs to a report with \"mode\": \"grid\"");
    }
    // Called for its check alone. The tree is not const here, so [] on a missing key would add a
    // null "data" member instead of reporting that it is absent.
    member(document, "data", "the report");
    parseData(document["data"]);
    return std::move(model_);
  }

 private:
  // Hides host::fail inside the class to put the report's path before the message. Being noreturn,
  // it lets functions such as parseMode end on a failure without a return value.
  [[noreturn]] void fail(const std::string &message) const {
    host::fail(ErrorKind::Report, model_.path + ": " + message);
  }

  // Refuses unknown keys so that a misspelt one, such as "colums", is reported and not silently
  // dropped. `where` is the place named in the message, for example sections[2].fields[0].
  void requireObject(const json &value, const std::string &where,
                     std::initializer_list<const char *> allowed) const {
    if (!value.is_object()) fail(where + " must be a JSON object");
    for (const auto &[key, unused] : value.items()) {
      bool known = false;
      for (const char *name : allowed) known = known || key == name;
      if (!known) fail(where + ": unknown key \"" + key + "\"");
    }
  }

  // The test comes first because [] on a const object has undefined behaviour for a missing key.
  // The reference returned points into the tree and is valid while the tree lives.
  const json &member(const json &object, const char *key, const std::string &where) const {
    if (!object.contains(key)) fail(where + " needs \"" + key + "\"");
    return object[key];
  }

  std::string text(const json &value, const std::string &where) const {
    if (!value.is_string()) fail(where + " must be a text");
    return value.get<std::string>();
  }

  bool flag(const json &object, const char *key, bool fallback, const std::string &where) const {
    if (!object.contains(key)) return fallback;
    if (!object[key].is_boolean()) fail(where + ": \"" + key + "\" must be true or false");
    return object[key].get<bool>();
  }

  // A number written as 2.0 is refused, as JSON stores it as floating point. An unsigned number
  // too large for int64 turns negative when read and so fails the lower bound. 65535 passes and
  // 65536 does not.
  std::uint16_t word(const json &value, const std::string &where) const {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > 65535)
      fail(where + " must be a whole number from 0 to 65535");
    return static_cast<std::uint16_t>(value.get<std::int64_t>());
  }

  bool parseMode(const json &mode) const {
    const std::string name = text(mode, "\"mode\"");
    if (name == "record") return false;
    if (name == "grid") return true;
    fail("\"mode\" must be \"record\" or \"grid\", not \"" + name + "\"");
  }

  // A number is taken as the kind itself once it fits 16 bits and is not looked up among the
  // names. A text must be a name that kindFromName knows.
  ValueKind parseKind(const json &kind, const std::string &where) const {
    if (kind.is_number_integer()) return word(kind, where + ": \"kind\"");
    const std::string name = text(kind, where + ": \"kind\"");
    if (const std::optional<ValueKind> found = kindFromName(name)) return *found;
    fail(where + ": unknown kind \"" + name + "\" (kinds: " + kindNameList() + ")");
  }

  // Turns a name into its position in model_.columns. Groups, fields and the grid store that
  // position, so the columns must keep their order once something refers to them.
  std::size_t columnIndex(const json &name, const std::string &where) const {
    if (!name.is_string()) fail(where + " must be a text");
    const std::size_t column = model_.findColumn(name.get_ref<const std::string &>());
    if (column == NoColumn)
      fail(where + ": unknown column \"" + name.get_ref<const std::string &>() + "\"");
    return column;
  }

  // A count the plug-in reads in 16 bits.
  void checkCount(std::size_t count, const std::string &what) const {
    if (count > MaxPluginCount)
      fail(what + ": " + std::to_string(count) + ", more than the " +
           std::to_string(MaxPluginCount) + " the plug-in counts");
  }

  void parseColumns(const json &columns) {
    if (!columns.is_array() || columns.empty()) fail("\"columns\" must be a non-empty array");
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string where = "columns[" + std::to_string(i) + "]";
      requireObject(columns[i], where, {"name", "title", "kind", "asRead", "format"});
      Column column;
      column.name = text(member(columns[i], "name", where), where + ": \"name\"");
      // The size before the push is the position this column will get, so the first name maps to
      // 0. emplace leaves an existing name alone and returns false, which is how a repeated name
      // is found.
      if (!model_.columnsByName.emplace(column.name, model_.columns.size()).second)
        fail(where + ": the column \"" + column.name + "\" is named twice");
      if (columns[i].contains("title"))
        column.title = text(columns[i]["title"], where + ": \"title\"");
      column.kind = parseKind(columns[i].value("kind", json("string")), where);
      column.asRead = flag(columns[i], "asRead", false, where);
      // The base format depends on the kind and on "asRead", so both are read first; the keys
      // under "format" are then applied on top of that base.
      column.format = column.asRead ? asReadFormat(column.kind) : defaultFormat(column.kind);
      if (columns[i].contains("format"))
        column.format =
            applyFormatKeys(column.format, columns[i]["format"], model_.path + ": " + where);
      model_.columns.push_back(std::move(column));
    }
  }

  void parseGroups(const json &groups) {
    if (!groups.is_array()) fail("\"groups\" must be an array");
    checkCount(groups.size(), "the group levels");
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const std::string where = "groups[" + std::to_string(i) + "]";
      requireObject(groups[i], where, {"key"});
      const json &key = member(groups[i], "key", where);
      GroupModel group;
      // A key is one name or an array of names: "region" gives one key column, and ["region",
      // "city"] gives two in that order. An array can be empty, which is why the check after the
      // branches is needed.
      if (key.is_array()) {
        for (const json &name : key)
          group.keyColumns.push_back(columnIndex(name, where + ": \"key\""));
      } else {
        group.keyColumns.push_back(columnIndex(key, where + ": \"key\""));
      }
      if (group.keyColumns.empty()) fail(where + ": \"key\" names no column");
      model_.groups.push_back(std::move(group));
    }
  }

  // Accepts a number without comparing it with the table, so a kind can be given by number even if
  // it has no name there.
  std::uint16_t parseSectionKind(const json &kind, const std::string &where) const {
    if (kind.is_number_integer()) return word(kind, where + ": \"kind\"");
    const std::string name = text(kind, where + ": \"kind\"");
    for (const SectionKindName &entry : sectionKindNames) {
      if (name == entry.name) return entry.kind;
    }
    fail(where + ": unknown section kind \"" + name + "\"");
  }

  void parseSections(const json &sections) {
    if (!sections.is_array()) fail("\"sections\" must be an array");
    checkCount(sections.size(), "the sections");
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const std::string where = "sections[" + std::to_string(i) + "]";
      const json &entry = sections[i];
      requireObject(entry, where, {"kind", "level", "repeat", "visible", "boundaryOnly", "fields"});
      SectionModel section;
      // The kind and the number must be set before the fields are parsed, since parseField reads
      // both to find the default level of a group summary.
      section.kind = parseSectionKind(member(entry, "kind", where), where);
      // The member `number` has two meanings: the level in a group header or footer, and the
      // repeat count in the detail section, where it is 1 if not given. Elsewhere both keys are
      // refused and it keeps its initial value.
      const bool isGroupSection = section.kind == GroupHeader || section.kind == GroupFooter;
      if (isGroupSection) {
        section.number = word(member(entry, "level", where), where + ": \"level\"");
      } else if (entry.contains("level")) {
        fail(where + ": only group headers and footers have a \"level\"");
      }
      if (section.kind == DetailSection) {
        section.number =
            entry.contains("repeat") ? word(entry["repeat"], where + ": \"repeat\"") : 1;
      } else if (entry.contains("repeat")) {
        fail(where + ": only the detail section has a \"repeat\" count");
      }
      section.visible = flag(entry, "visible", true, where);
      section.boundaryOnly = flag(entry, "boundaryOnly", false, where);
      if (entry.contains("fields")) {
        const json &fields = entry["fields"];
        if (!fields.is_array()) fail(where + ": \"fields\" must be an array");
        checkCount(fields.size(), where + ": the fields");
        for (std::size_t f = 0; f < fields.size(); ++f) {
          section.fields.push_back(
              parseField(fields[f], section, where + ".fields[" + std::to_string(f) + "]"));
        }
      }
      model_.sections.push_back(std::move(section));
    }
  }

  // `sectionLevel` is used when a group summary names no level. It is 0 outside group sections,
  // which the range check refuses. In a footer of level 2, "over": "group" alone therefore means
  // level 2, provided there are at least two groups.
  Summary parseSummary(const json &field, std::uint16_t sectionLevel,
                       const std::string &where) const {
    Summary summary;
    const std::string function = text(field["summary"], where + ": \"summary\"");
    if (function == "sum")
      summary.function = SummaryFunction::Sum;
    else if (function == "count")
      summary.function = SummaryFunction::Count;
    else if (function == "min")
      summary.function = SummaryFunction::Minimum;
    else if (function == "max")
      summary.function = SummaryFunction::Maximum;
    else
      fail(where + ": \"summary\" must be \"sum\", \"count\", \"min\" or \"max\", not \"" +
           function + "\"");

    if (field.contains("column"))
      summary.column = columnIndex(field["column"], where + ": \"column\"");
    // Must come before the sum test, which indexes the columns with this position and would read
    // out of range with NoColumn. A count may leave the column out.
    if (summary.column == NoColumn && summary.function != SummaryFunction::Count)
      fail(where + ": a \"" + function + "\" summary needs a \"column\"");
    if (summary.function == SummaryFunction::Sum &&
        categoryOf(model_.columns[summary.column].kind) != ValueCategory::Number)
      fail(where + ": the column \"" + model_.columns[summary.column].name +
           "\" holds no numbers to sum");

    // A summary without "over" covers the whole report, even when it stands in a group section.
    const std::string over =
        field.contains("over") ? text(field["over"], where + ": \"over\"") : "report";
    if (over == "report") {
      summary.scope = SummaryScope::Report;
      if (field.contains("level")) fail(where + ": a summary over the report has no \"level\"");
    } else if (over == "group") {
      summary.scope = SummaryScope::Group;
      summary.level =
          field.contains("level") ? word(field["level"], where + ": \"level\"") : sectionLevel;
      // Levels count from 1. With two groups, 1 and 2 pass and 3 fails; with no groups a summary
      // over a group cannot pass.
      if (summary.level < 1 || summary.level > model_.groups.size())
        fail(where + ": a summary over a group needs a \"level\" from 1 to " +
             std::to_string(model_.groups.size()));
    } else {
      fail(where + ": \"over\" must be \"group\" or \"report\", not \"" + over + "\"");
    }
    return summary;
  }

  // The kind and the base format depend on the source, so the source is settled first and the
  // field's own "format" keys are applied after the branches. Reads the columns and groups of the
  // model but changes neither.
  FieldModel parseField(const json &entry, const SectionModel &section,
                        const std::string &where) const {
    requireObject(
        entry, where,
        {"column", "constant", "summary", "over", "level", "kind", "format", "skip", "title"});
    FieldModel field;
    field.where = where;
    field.skip = flag(entry, "skip", false, where);
    if (entry.contains("title")) field.title = text(entry["title"], where + ": \"title\"");
    // Each test counts as 0 or 1. A column beside a summary is that summary's input and is not
    // counted: "summary" with "column" gives 0 + 1 + 0 = 1 and passes, while "constant" with
    // "column" gives 1 + 0 + 1 = 2 and fails.
    const int sources = entry.contains("constant") + entry.contains("summary") +
                        (entry.contains("column") && !entry.contains("summary"));
    if (sources != 1)
      fail(where + ": a field shows exactly one of \"column\", \"constant\" or \"summary\"");

    if (entry.contains("summary")) {
      const bool groupSection = section.kind == GroupHeader || section.kind == GroupFooter;
      field.source = FieldSource::Summary;
      field.summary = parseSummary(entry, groupSection ? section.number : 0, where);
      // A count is a number whatever it counts, so it does not take the column's kind. The other
      // functions do, so the smallest value of a date column is still shown as a date in that
      // column's format.
      if (field.summary.function == SummaryFunction::Count) {
        field.kind = entry.contains("kind") ? parseKind(entry["kind"], where) : KindInt32;
        field.format = defaultFormat(field.kind);
      } else {
        field.kind = model_.columns[field.summary.column].kind;
        field.format = model_.columns[field.summary.column].format;
      }
    } else if (entry.contains("column")) {
      if (entry.contains("kind")) fail(where + ": a column field takes the column's kind");
      field.source = FieldSource::Column;
      field.column = columnIndex(entry["column"], where + ": \"column\"");
      field.kind = model_.columns[field.column].kind;
      field.format = model_.columns[field.column].format;
    } else {
      field.source = FieldSource::Constant;
      const json &constant = entry["constant"];
      // Without a "kind", a JSON number becomes KindNumber and everything else is read as
      // KindString; valueFromJson then refuses an array or an object.
      field.kind = entry.contains("kind")   ? parseKind(entry["kind"], where)
                   : isJsonNumber(constant) ? KindNumber
                                            : KindString;
      field.format = defaultFormat(field.kind);
      const std::string place = model_.path + ": " + where;
      field.constant = valueFromJson(field.kind, constant, {place, {}});
    }
    if (entry.contains("format"))
      field.format = applyFormatKeys(field.format, entry["format"], model_.path + ": " + where);
    // Set last because the format may have been copied from a column or changed by the keys, and
    // it must name the same kind as the field.
    field.format.kind = field.kind;
    return field;
  }

  void parseGrid(const json &grid) {
    const std::string where = "grid";
    requireObject(grid, where, {"rows", "columns", "cell", "corner", "total"});
    GridModel model;
    model.rowColumn = columnIndex(member(grid, "rows", where), where + ": \"rows\"");
    model.columnColumn = columnIndex(member(grid, "columns", where), where + ": \"columns\"");
    const json &cell = member(grid, "cell", where);
    // parseField would also accept a plain column or a constant, so the demand for a summary is
    // made here.
    if (!cell.is_object() || !cell.contains("summary"))
      fail(where + ": \"cell\" must be a summary field");
    SectionModel none;
    model.cell = parseField(cell, none, where + ".cell");
    if (grid.contains("corner")) model.corner = text(grid["corner"], where + ": \"corner\"");
    if (grid.contains("total")) model.totalLabel = text(grid["total"], where + ": \"total\"");
    model_.grid = std::move(model);
  }

  void parseData(const json &data) {
    if (data.is_array()) {
      model_.data.source = DataSource::Inline;
      // The records stay as text. The tree is asked only whether "data" is an array, and the text
      // moves to the model together with the position that belongs to it.
      model_.data.inlineText = std::move(inlineText_);
      model_.data.inlineAt = inlineAt_;
      return;
    }
    // Database keys are tested before file keys, whose list of allowed names would refuse "query".
    // A file key beside a database key is then refused by parseDatabaseData as unknown.
    if (data.is_object() &&
        (data.contains("sqlite") || data.contains("postgres") || data.contains("odbc"))) {
      parseDatabaseData(data);
      return;
    }
    requireObject(data, "\"data\"", {"csv", "jsonl", "json", "delimiter"});
    // A lone "json" is finished here. One that gets past this point has other keys beside it and
    // is refused by the next check.
    if (data.contains("json") && !data.contains("csv") && !data.contains("jsonl") &&
        !data.contains("delimiter")) {
      readJsonArrayFile(besideReport(text(data["json"], "the data file name")));
      return;
    }
    const bool csv = data.contains("csv");
    // Equal answers mean that both or neither of "csv" and "jsonl" are present, so one test covers
    // both mistakes. A "delimiter" alone gives false == false and fails.
    if (csv == data.contains("jsonl") || data.contains("json"))
      fail("\"data\" is an array of records or names one \"csv\", \"jsonl\" or \"json\" file");
    model_.data.source = csv ? DataSource::Csv : DataSource::JsonLines;
    // A relative name is taken from the report's folder, not from the working directory: rows.csv
    // named in reports/sales.json is looked for inside reports.
    const std::filesystem::path file = text(data[csv ? "csv" : "jsonl"], "the data file name");
    model_.data.path = file.is_absolute()
                           ? file.string()
                           : (std::filesystem::path(model_.path).parent_path() / file).string();
    if (data.contains("delimiter")) {
      const std::string delimiter = text(data["delimiter"], "\"delimiter\"");
      // size() counts bytes, so a character that takes several bytes in UTF-8 is refused too.
      if (!csv || delimiter.size() != 1) fail("\"delimiter\" is one character of a CSV data file");
      model_.data.delimiter = delimiter[0];
    }
  }

  // The rows of a query: on an SQLite file (relative to the report's
  // folder), on a PostgreSQL server or through an ODBC driver.
  void parseDatabaseData(const json &data) {
    requireObject(data, "\"data\"", {"sqlite", "postgres", "odbc", "query", "key"});
    const int named = static_cast<int>(data.contains("sqlite")) +
                      static_cast<int>(data.contains("postgres")) +
                      static_cast<int>(data.contains("odbc"));
    // parseData comes here with at least one of these keys, so this refuses two or three together.
    if (named != 1) fail("\"data\" names one database: \"sqlite\", \"postgres\" or \"odbc\"");
    if (data.contains("sqlite")) {
      model_.data.source = DataSource::Sqlite;
      model_.data.path = besideReport(text(data["sqlite"], "the SQLite database file name"));
    } else if (data.contains("postgres")) {
      // Never shown in a message: the text may hold a password.
      model_.data.source = DataSource::Postgres;
      model_.data.connection = text(data["postgres"], "the PostgreSQL connection text");
    } else {
      model_.data.source = DataSource::Odbc;
      model_.data.connection = text(data["odbc"], "the ODBC connection text");
    }
    model_.data.query = text(member(data, "query", "a database's \"data\""), "\"query\"");
    // Catches a query of spaces, tabs and line breaks as well as an empty one, so the mistake is
    // reported while the report is being parsed.
    if (model_.data.query.find_first_not_of(" \t\r\n") == std::string::npos)
      fail("\"query\": it is empty");
    if (data.contains("key")) {
      if (model_.data.source != DataSource::Postgres)
        fail("\"key\" names the unique key of a PostgreSQL query; the other databases have none");
      model_.data.key = text(data["key"], "\"key\"");
      if (model_.data.key.empty()) fail("\"key\": it is empty");
    }
  }

  // A JSON file whose top level is the array of records: read as the
  // report's own "data" array is, one record at a time from its text.
  void readJsonArrayFile(const std::string &path) {
    // Wrapping the file's text as the "data" member of a small object lets the streaming reader
    // used for reports find the array. The position it returns belongs to the wrapped text, not to
    // the file's own, so text and position are stored together.
    StreamedJsonDocument wrapped =
        parseStreamedJson("{\"data\":" + readDataFileText(path) + "\n}", path, DataKey);
    if (wrapped.streamedAt == NoMember)
      fail(path + ": the file's top level is no array of records");
    model_.data.source = DataSource::Inline;
    model_.data.inlineText = std::move(wrapped.text);
    model_.data.inlineAt = wrapped.streamedAt;
    model_.data.path = path;
  }

  // Leaves an absolute name as it is. If the report's path has no folder part, a relative name
  // stays relative to the working directory.
  std::string besideReport(const std::filesystem::path &file) const {
    return file.is_absolute() ? file.string()
                              : (std::filesystem::path(model_.path).parent_path() / file).string();
  }

  // Filled by the parse steps and also read by them, for names already declared and for the
  // report's path.
  ReportModel model_;
  // Waits here with inlineAt_ until parseData sees that "data" is an array; for a file or a
  // database it is not handed on.
  std::shared_ptr<const std::string> inlineText_;  // the text of the "data" array
  std::size_t inlineAt_ = NoMember;
};

}  // namespace

std::string readDataFileText(const std::string &path) {
  InputFile file(path, "data file");
  std::string text;
  char block[1 << 16];
  for (;;) {
    const std::size_t read = file.read(block, sizeof block);
    if (read == 0) break;
    // Tested before the append, so the string does not grow past the limit; a file of exactly
    // MaxReportFileBytes passes.
    if (text.size() + read > MaxReportFileBytes)
      fail(ErrorKind::Report, path + ": a JSON data file of more than " +
                                  std::to_string(MaxReportFileBytes) + " bytes");
    text.append(block, read);
  }
  return text;
}

ReportModel parseReportText(std::string text, const std::string &path) {
  StreamedJsonDocument streamed = parseStreamedJson(std::move(text), path, DataKey);
  return Parser(path).parse(streamed);
}

// Writes the tree out as text and parses it again, because the model takes inline records from
// text. The document is therefore in memory more than once while this runs.
ReportModel parseReport(const nlohmann::json &document, const std::string &path) {
  StreamedJsonDocument streamed = parseStreamedJson(document.dump(), path, DataKey);
  return Parser(path).parse(streamed);
}

ReportModel readReportFile(const std::string &path) {
  StreamedJsonDocument streamed =
      readStreamedJsonFile(path, "report file", MaxReportFileBytes, DataKey);
  return Parser(path).parse(streamed);
}

}  // namespace sepfmt::host
