/*
 * Finds where each report column sits among the columns of a query result, comparing names
 * exactly, and builds the error texts for a missing or doubled one.
 */
#include "host/report/result_columns.h"

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

template <typename Names, typename NameOf>
std::string nameList(const Names &names, NameOf nameOf) {
  std::string list;
  // The first entry opens with a quote and later ones with a comma before it, so a and b give "a",
  // "b"; an empty list gives none.
  for (const auto &entry : names) list += (list.empty() ? "\"" : ", \"") + nameOf(entry) + "\"";
  return list.empty() ? "none" : list;
}

}  // namespace

std::vector<std::size_t> matchResultColumns(const ReportModel &report,
                                            const std::vector<std::string> &resultNames,
                                            std::string_view source) {
  std::vector<std::size_t> positions(report.columns.size(), NoColumn);
  for (std::size_t c = 0; c < report.columns.size(); ++c) {
    const std::string &name = report.columns[c].name;
    // Runs on after a match so that a second column of the same name is noticed; stopping early
    // would silently use the first.
    for (std::size_t r = 0; r < resultNames.size(); ++r) {
      if (resultNames[r] != name) continue;
      if (positions[c] != NoColumn)
        fail(ErrorKind::Report, std::string(source) + ": the query has two columns named \"" +
                                    name + "\"; give one of them another name (AS ...)");
      positions[c] = r;
    }
    if (positions[c] == NoColumn)
      fail(ErrorKind::Report,
           std::string(source) + ": the query has no column \"" + name +
               "\"\n  the query's columns: " +
               nameList(resultNames, [](const std::string &n) { return n; }) +
               "\n  the report's columns: " +
               nameList(report.columns, [](const Column &column) { return column.name; }));
  }
  return positions;
}

}  // namespace sepfmt::host
