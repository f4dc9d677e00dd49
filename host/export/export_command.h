// What sepfmt-export does: export a report, list the formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/driver/parallel_export.h"
#include "host/export/report_choice.h"
#include "host/export/run_files.h"
#include "host/plugin/options_block.h"

namespace sepfmt::host {

// The most --jobs takes.
inline constexpr unsigned MaxExportJobs = 256;
// One job per core this process may run on.
unsigned defaultExportJobs();

struct ExportRequest {
  std::string reportPath;
  std::string outputPath = "-";
  std::optional<std::string> format;  // as the user named it
  ExportOptions options;
  bool separatorGiven = false;
  bool quoteGiven = false;
  std::optional<std::string> optionsFile;
  std::optional<std::string> saveOptionsFile;
  bool dialogs = false;
  bool headerRow = false;
  bool bom = false;
  std::optional<std::string> encoding;
  // gzip, zstd or none; without it the output's suffix (.gz, .zst) decides.
  std::optional<std::string> compression;
  std::optional<std::string> plugin;
  // The profile the plug-in reads, as chooseProfile answered it.
  std::optional<RunFile> profile;
  // Replaces the report's database: an SQLite file or a PostgreSQL connection text.
  // With --query, the database of the implied report.
  std::optional<std::string> dataConnection;
  std::optional<std::string> query;
  std::optional<std::string> dataFormat;
  std::vector<std::string> textColumns;
  std::vector<std::string> columnKinds;
  // Write the implied report as a report file instead of exporting.
  bool printReport = false;
  // Which of the choices an implied report makes were given (on the
  // command line or in the defaults file), and so are kept as given.
  bool headerRowGiven = false;
  bool standardGiven = false;
  bool numberFormatsGiven = false;
  bool dateFormatsGiven = false;
  bool regionalGiven = false;
  // Threads that export, each with its own copy of the plug-in; 0: those
  // that pay on the data, up to one per core (jobsThatPay).
  unsigned jobs = 0;
  std::size_t chunkRecords = 0;  // 0: the source's own (see openRangeSupply)
  // With several jobs, a data file is parsed in pieces of about this many bytes.
  std::size_t pieceBytes = DefaultPieceBytes;
};

// Throws HostError(ErrorKind::Usage) for what the command line alone shows
// to be wrong (an unknown format, an output that names no file), before
// anything is read.
void checkRequest(const ExportRequest &request);
// Throws HostError; the caller names it and exits with its code.
void runExport(const ExportRequest &request);
// --print-report: the implied report as a report file, to -o or stdout.
void printImpliedReport(const ExportRequest &request);
// The formats of the plug-in's catalogue with their file types, on stdout.
void listFormats(const std::optional<std::string> &plugin);

}  // namespace sepfmt::host
