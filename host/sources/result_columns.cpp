/*
 * Finds, for each report column, where its values stand in a row of the data, by comparing names
 * exactly. The work is done once, before rows are read, so that a reader can then fetch by
 * position: report columns b, a against the names a, x, b give 2, 0, and x is ignored. The query
 * variant only supplies its own wording for the messages.
 */
#include "host/sources/result_columns.h"

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

// Quotes and joins the names for a message, as "a", "b"; an empty list reads none, without quotes.
template <typename Names, typename NameOf>
std::string nameList(const Names &names, NameOf nameOf) {
  std::string list;
  for (const auto &entry : names)
    list += (list.empty() ? "\"" : ", \"") + std::string(nameOf(entry)) + "\"";
  return list.empty() ? "none" : list;
}

}  // namespace

std::vector<std::size_t> matchColumnNames(const ReportModel &report,
                                          const std::vector<std::string_view> &names,
                                          std::string_view source, std::string_view holder,
                                          std::string_view renameHint) {
  const std::string place = std::string(source) + ": " + std::string(holder);
  // NoColumn marks a column not matched yet; the loop below relies on it to tell a first match
  // from a second.
  std::vector<std::size_t> positions(report.columns.size(), NoColumn);
  for (std::size_t c = 0; c < report.columns.size(); ++c) {
    const std::string &name = report.columns[c].name;
    // Runs on after a match, since only a full pass shows a second column of the same name.
    for (std::size_t n = 0; n < names.size(); ++n) {
      if (names[n] != name) continue;
      if (positions[c] != NoColumn)
        fail(ErrorKind::Report,
             place + " has two columns named \"" + name + "\"" + std::string(renameHint));
      positions[c] = n;
    }
    if (positions[c] == NoColumn)
      fail(ErrorKind::Report,
           place + " has no column \"" + name + "\"\n  " + std::string(holder) +
               "'s columns: " + nameList(names, [](std::string_view n) { return n; }) +
               "\n  the report's columns: " +
               nameList(report.columns, [](const Column &column) { return column.name; }));
  }
  return positions;
}

std::vector<std::size_t> matchResultColumns(const ReportModel &report,
                                            const std::vector<std::string> &resultNames,
                                            std::string_view source) {
  // Views into `resultNames`, which outlives the call; the result holds positions only, so no view
  // escapes.
  const std::vector<std::string_view> names(resultNames.begin(), resultNames.end());
  return matchColumnNames(report, names, source, "the query",
                          "; give one of them another name (AS ...)");
}

}  // namespace sepfmt::host
