// What the command line names as the report: a report file, a report on
// standard input ("-"), or data whose report is implied (a CSV, TSV, JSON
// Lines or JSON array file, standard input with --data-format, or --query
// on --data-connection).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/export/run_files.h"
#include "host/report/report_model.h"
#include "host/sources/implied_report.h"

namespace sepfmt::host {

struct ReportRequest {
  std::string reportPath;  // the positional name; "-" for standard input
  std::optional<std::string> query;
  std::optional<std::string> dataConnection;
  std::optional<std::string> dataFormat;  // csv, tsv or jsonl, for data on standard input
  std::vector<std::string> textColumns;
  std::vector<std::string> columnKinds;  // NAME=KIND
};

// The names --data-format takes, for the command line's check.
std::vector<std::string> dataFormatNames();

// Throws HostError(ErrorKind::Usage) for a request the command line alone
// shows to be wrong: --query without a connection, with a report named,
// data options without data to imply a report from.
void checkReportRequest(const ReportRequest &request);

// Data on standard input, copied to a temporary file so that it can be
// read more than once; the file goes with the object.
class SpooledInput {
 public:
  SpooledInput();
  ~SpooledInput();
  SpooledInput(const SpooledInput &) = delete;
  SpooledInput &operator=(const SpooledInput &) = delete;
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

class ChosenReport {
 public:
  // The files the request names to be read, before anything is read.
  static std::vector<RunFile> namedFiles(const ReportRequest &request);

  // Says what the request names; reads nothing but the first bytes of a
  // .json file. Throws HostError(ErrorKind::Usage).
  explicit ChosenReport(const ReportRequest &request);

  bool implied() const { return implied_; }
  // Reads the report, or implies it from the data (standard input at most
  // once). Throws HostError.
  void read();
  // The implied report as a report file's document, after read().
  const nlohmann::ordered_json &document() const { return document_; }
  // The report, ready to export, after read(); taken once.
  ReportModel takeModel() { return std::move(model_); }

 private:
  ReportRequest request_;
  bool implied_ = false;
  ImpliedData data_;
  nlohmann::ordered_json document_;
  ReportModel model_;
  std::unique_ptr<SpooledInput> spooled_;
};

}  // namespace sepfmt::host
