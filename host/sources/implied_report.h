// The report implied by the data alone: one record section of every column
// in the source's order, each column of the kind its source gives and
// written as the source has it ("asRead"). It is a report document like
// any other, so that it can be printed, edited and exported again.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/values/value_kind.h"

namespace sepfmt::host {

enum class ImpliedSource { Csv, Tsv, JsonLines, JsonArray, Query };

struct ImpliedData {
  ImpliedSource source = ImpliedSource::Csv;
  std::string path;  // a data file, absolute
  // ImpliedSource::Query: the connection text as given (a path or
  // sqlite:PATH, postgresql://... or host=..., odbc:...) and the SQL.
  std::string connection;
  std::string query;
  // The user's choices over the guessed kinds.
  std::vector<std::string> textColumns;
  std::vector<std::pair<std::string, ValueKind>> columnKinds;
};

// How many rows of a data file decide its columns' kinds; every later row
// is checked against them as it is read.
inline constexpr std::size_t KindSampleRows = 1000;

// The report document. Throws HostError: ErrorKind::Report for data that
// cannot be read, ErrorKind::Usage for a --text-columns or --column-kind
// column the data lacks, the database kinds for a query that cannot run.
nlohmann::ordered_json impliedReport(const ImpliedData &data);

// The report as the text of a report file, one line for each column,
// section and field.
std::string reportFileText(const nlohmann::ordered_json &report);

// The "data" member of a query's report: the database the connection text
// names, and the query. Throws HostError(ErrorKind::Usage) for a text of no
// known kind.
nlohmann::ordered_json queryData(const std::string &connection, const std::string &query);

}  // namespace sepfmt::host
