#include "host/export/export_command.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "host/core/display_text.h"
#include "host/core/host_error.h"
#include "host/driver/export_job.h"
#include "host/driver/header_row.h"
#include "host/driver/job_budget.h"
#include "host/export/format_choice.h"
#include "host/export/options_file.h"
#include "host/export/profile_value.h"
#include "host/export/progress_line.h"
#include "host/output/encoding_sink.h"
#include "host/output/output_target.h"
#include "host/plugin/options_block.h"
#include "host/plugin/plugin_locator.h"
#include "host/plugin/profile_snapshot.h"
#include "host/presenter/terminal_presenter.h"
#include "host/report/report_parser.h"
#include "host/sources/connection_text.h"
#include "host/sources/read_ahead_source.h"

namespace sepfmt::host {

namespace {

// Registers a presenter with the plug-in for as long as it lives.
class PresenterRegistration {
 public:
  PresenterRegistration(const EntryPoints &entryPoints, TerminalPresenter *presenter)
      : entryPoints_(entryPoints) {
    checkStatus(presenter ? entryPoints.setDialogPresenter(TerminalPresenter::present, presenter)
                          : entryPoints.setDialogPresenter(nullptr, nullptr),
                "RPXSETDIALOGPRESENTER");
  }
  ~PresenterRegistration() { entryPoints_.setDialogPresenter(nullptr, nullptr); }
  PresenterRegistration(const PresenterRegistration &) = delete;
  PresenterRegistration &operator=(const PresenterRegistration &) = delete;

 private:
  const EntryPoints &entryPoints_;
};

// The format id and the options block the instance starts from: a kept
// block, one built from the command line, or none (the dialogs ask).
struct StartingOptions {
  std::uint32_t formatId = RPX_FORMAT_CSV;
  std::vector<std::uint8_t> block;
  bool useBlock = true;
};

// The plug-in as the command line or the environment names it.
std::string pluginLabel(const std::optional<std::string> &named, const std::string &path) {
  if (!named) return "the plug-in " + path;
  const char *fromEnvironment = std::getenv("SEPFMT_PLUGIN");
  if (fromEnvironment != nullptr && *named == fromEnvironment)
    return "the plug-in " + path + " ($SEPFMT_PLUGIN)";
  return "--plugin " + path;
}

ReportRequest reportRequest(const ExportRequest &request) {
  return {request.reportPath, request.query,       request.dataConnection,
          request.dataFormat, request.textColumns, request.columnKinds};
}

// An implied report's choices, where the user made none: a header row of
// the column names, standard quoting, and every value as the data has it
// (the report path) unless regional settings were asked for.
ExportRequest withImpliedDefaults(ExportRequest request) {
  if (!request.headerRowGiven) request.headerRow = true;
  if (!request.standardGiven) request.options.standardQuoting = true;
  if (!request.regionalGiven) {
    if (!request.numberFormatsGiven) request.options.sameNumberFormats = true;
    if (!request.dateFormatsGiven) request.options.sameDateFormats = true;
  }
  return request;
}

// The files the command line names, and the plug-in's own.
std::vector<RunFile> commandLineFiles(const ExportRequest &request) {
  std::vector<RunFile> files;
  if (request.outputPath != "-")
    files.push_back({"-o " + request.outputPath, request.outputPath, true});
  else if (std::optional<RunFile> output = standardOutputFile())
    files.push_back(*output);
  if (request.saveOptionsFile)
    files.push_back({"--save-options " + *request.saveOptionsFile, *request.saveOptionsFile, true});
  const std::vector<RunFile> read = ChosenReport::namedFiles(reportRequest(request));
  files.insert(files.end(), read.begin(), read.end());
  if (request.profile) files.push_back(*request.profile);
  if (request.optionsFile)
    files.push_back({"--options " + *request.optionsFile, *request.optionsFile, false});
  if (const std::optional<std::string> plugin = findPlugin(request.plugin)) {
    files.push_back({pluginLabel(request.plugin, *plugin), *plugin, false});
    const std::vector<RunFile> modules = languageModules(*plugin);
    files.insert(files.end(), modules.begin(), modules.end());
  }
  return files;
}

// The file the report's records come from, when they come from one.
std::optional<RunFile> dataFile(const ReportModel &model, const ExportRequest &request) {
  const std::string &path = model.data.path;
  switch (model.data.source) {
    case DataSource::Csv:
    case DataSource::JsonLines:
      return RunFile{"the report's data file " + path, path, false};
    case DataSource::Sqlite:
      return RunFile{request.dataConnection ? "--data-connection " + *request.dataConnection
                                            : "the report's SQLite database " + path,
                     path, false};
    case DataSource::Inline:
      // A JSON array file of records.
      if (path.empty()) return std::nullopt;
      return RunFile{"the report's data file " + path, path, false};
    default:
      return std::nullopt;
  }
}

StartingOptions startingOptions(const ExportRequest &request) {
  StartingOptions start;
  if (request.format) start.formatId = parseFormatChoice(*request.format);
  if (request.optionsFile) {
    const SavedOptions saved = readOptionsFile(*request.optionsFile);
    if (request.format && isCommaTabFormat(saved.formatId) != isCommaTabFormat(start.formatId))
      fail(ErrorKind::Usage,
           "the options file " + *request.optionsFile + ": it holds options of format " +
               formatChoiceName(saved.formatId) + ", which do not fit format " + *request.format);
    if (!request.format) start.formatId = saved.formatId;
    start.block = saved.block;
    return start;
  }
  if ((request.separatorGiven || request.quoteGiven) && isCommaTabFormat(start.formatId))
    fail(ErrorKind::Usage,
         "--separator, --quote: they belong to the character-separated format (--format chr)");
  if (request.dialogs) {
    start.useBlock = false;
    return start;
  }
  start.block = buildOptionsBlock(start.formatId, request.options);
  return start;
}

// A report description for instances that only show their file types.
const ReportDescription &emptyReport() {
  static const ReportDescription report = [] {
    ReportDescription description{};
    description.size = sizeof description;
    return description;
  }();
  return report;
}

// --data-connection: another SQLite file (relative to the current folder,
// as every path of the command line), PostgreSQL or ODBC connection text.
void useDataConnection(ReportModel &model, const std::string &connection) {
  switch (model.data.source) {
    case DataSource::Sqlite:
      model.data.path = std::filesystem::absolute(connection).string();
      return;
    case DataSource::Postgres:
    case DataSource::Odbc:
      model.data.connection = connection;
      return;
    default:
      fail(ErrorKind::Usage,
           "--data-connection: it belongs to a report whose data comes from a database query");
  }
}

// Whether the plug-in keeps every comma of a number: under standard quoting,
// and under regional settings whose decimal mark is a comma. Then no
// decimal comma of the report is taken for a thousands separator.
bool numbersKeepTheirCommas(const ExportRequest &request, const StartingOptions &start,
                            const FormatInstance &instance, const ProfileSnapshot &profile) {
  if (describeOptionsBlock(start.formatId, instance.encodeOptions()).standardQuoting) return true;
  if (!request.profile) return false;
  // The reading the plug-in's jobs have.
  const std::optional<std::string> decimal =
      intlValue(profile.taken() ? profile.path() : request.profile->path, "sDecimal");
  return decimal && decimal->rfind(',', 0) == 0;
}

// The command's own way out of what a warning says, after it.
const char *commandAdvice(JobWarning warning, bool implied) {
  if (warning == JobWarning::RoundedNumbers && implied)
    return "; to keep every digit, leave out --regional and --profile: the implied report then "
           "writes every value as the data has it";
  switch (warning) {
    case JobWarning::DecimalComma:
      return "; regional settings with a decimal comma or standard quoting (--standard) keep it";
    case JobWarning::TwoDigitYear:
      return ", as the preset --regional iso (yyyy-MM-dd) does";
    case JobWarning::RoundedNumbers:
      return "; to keep every digit, give that column a report format with more \"decimals\" "
             "and export with --same-number-formats, or export the data by its implied report "
             "(sepfmt-export DATA.csv, or --query), which writes every value as it is";
    default:
      return "";
  }
}

void printWarning(JobWarning warning, const std::string &message, bool implied = false) {
  std::fprintf(stderr, "sepfmt-export: warning: %s%s\n", message.c_str(),
               commandAdvice(warning, implied));
}

// A file name the command is to write: "" or one ending in a folder
// ("out/", ".") names no file.
void checkOutputName(const char *option, const std::string &path) {
  const std::filesystem::path name(path);
  if (path.empty() || !name.has_filename() || name.filename() == "." || name.filename() == "..")
    fail(ErrorKind::Usage, std::string(option) + " \"" + path + "\": names no file to write");
}

// The jobs the export runs on: those asked (by default those that pay on
// the data, up to one per core), fewer when the address space
// limit leaves no room for them, one when the profile could not be taken
// once for all of them. Either is said in a line.
unsigned exportJobs(const ExportRequest &request, const ReportModel &model,
                    const ProfileSnapshot &profile) {
  // A grid report's opening and closing sections frame one job: it runs
  // as one.
  const unsigned asked = request.jobs != 0 ? request.jobs : jobsThatPay(model, defaultExportJobs());
  if (asked <= 1 || model.gridMode) return 1;
  if (!profile.taken()) {
    printWarning(JobWarning::FewerJobs, "the profile cannot be read once for every job (" +
                                            profile.why() + "); the export runs on one");
    return 1;
  }
  const JobBudget budget = jobsWithinAddressSpace(asked, request.pieceBytes);
  if (budget.jobs < asked)
    printWarning(JobWarning::FewerJobs,
                 "the address space limit (ulimit -v, " + std::to_string(budget.limit >> 20) +
                     " MiB) leaves room for " + std::to_string(budget.jobs) + " of the " +
                     std::to_string(asked) + " jobs; the export runs on " +
                     std::to_string(budget.jobs));
  return budget.jobs;
}

}  // namespace

void checkRequest(const ExportRequest &request) {
  if (request.format) parseFormatChoice(*request.format);
  if (request.outputPath != "-") checkOutputName("-o", request.outputPath);
  if (request.saveOptionsFile) checkOutputName("--save-options", *request.saveOptionsFile);
}

unsigned defaultExportJobs() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
    return std::min(static_cast<unsigned>(CPU_COUNT(&cores)), MaxExportJobs);
  return std::clamp(std::thread::hardware_concurrency(), 1U, MaxExportJobs);
}

void runExport(const ExportRequest &given) {
  ChosenReport chosen(reportRequest(given));
  const ExportRequest request = chosen.implied() ? withImpliedDefaults(given) : given;
  // No file is read or written before every two are known to be two files.
  std::vector<RunFile> files = commandLineFiles(request);
  refuseSharedFiles(files);
  const StartingOptions start = startingOptions(request);
  // A mark the encoding cannot have is refused before anything is done.
  std::optional<std::string> mark;
  if (request.encoding) mark = byteOrderMarkIn(*request.encoding);
  if (request.bom && request.encoding && !mark)
    fail(ErrorKind::Usage, "--bom: the encoding " + *request.encoding +
                               " has no byte-order mark (U+FEFF has no form in it); leave out "
                               "--bom, or choose UTF-8, UTF-16LE or UTF-16BE");
  if (!request.encoding) mark = Utf8ByteOrderMark;
  std::unique_ptr<TerminalPresenter> presenter;
  if (request.dialogs) {
    presenter = TerminalPresenter::onControllingTerminal();
    if (!presenter)
      fail(ErrorKind::Terminal,
           "--dialogs: the dialogs need a terminal, and this process has none");
  }

  // Taken before any other thread runs, and before the plug-in loads: every
  // job of the export reads this one reading of the profile.
  const ProfileSnapshot profile;
  chosen.read();
  ReportModel model = chosen.takeModel();
  if (!chosen.implied()) {
    if (request.dataConnection) useDataConnection(model, *request.dataConnection);
    if (const std::optional<RunFile> data = dataFile(model, request)) {
      files.push_back(*data);
      refuseSharedFiles(files);
    }
  }
  if (request.headerRow) headerRowReport(model);  // a report it cannot have is refused now
  const HostReport report(model);
  unsigned jobs = exportJobs(request, model, profile);
  // With one job, the records are read and parsed on a thread of their
  // own, ahead of the export; with several, each job reads its own ranges.
  std::unique_ptr<RecordSource> source;
  std::unique_ptr<RangeSupply> ranges;
  if (jobs > 1) {
    const bool asked = request.jobs != 0;
    ranges = openRangeSupply(model, request.pieceBytes, request.chunkRecords,
                             asked ? 2 : DefaultJobsLeastKeyRanges);
    // No more jobs than ranges read apart (by default, fewer: see
    // defaultJobsOnKeyRanges); a query that chose to be read whole runs as
    // one job unless the jobs were asked for.
    if (const std::size_t apart = ranges->rangesReadApart(); apart > 0)
      jobs = asked ? static_cast<unsigned>(std::min<std::size_t>(jobs, apart))
                   : defaultJobsOnKeyRanges(jobs, apart);
    else if (!asked)
      if (std::unique_ptr<RecordSource> only = ranges->takeOnlySource()) {
        source = std::move(only);
        ranges.reset();
        jobs = 1;
      }
  }
  const bool parallel = jobs > 1;
  if (!parallel)
    source =
        std::make_unique<ReadAheadSource>(source ? std::move(source) : openRecordSource(model));

  const PluginModule module(locatePlugin(request.plugin));
  const PluginSession session(module);
  const PresenterRegistration registration(session.entryPoints(), presenter.get());
  const FormatInstance instance(session, report.description(), start.formatId,
                                start.useBlock ? start.block.data() : nullptr);
  if (request.saveOptionsFile)
    saveOptionsFile(*request.saveOptionsFile, {start.formatId, instance.encodeOptions()});

  // The output is opened only now, so a cancelled dialog leaves no file.
  OutputTarget target(request.outputPath,
                      chooseCompression(request.compression, request.outputPath));
  std::unique_ptr<EncodingSink> converter;
  if (request.encoding)
    converter = std::make_unique<EncodingSink>(*request.encoding, target.sink());
  OutputSink &sink = converter ? static_cast<OutputSink &>(*converter) : target.sink();
  // The mark goes out as it is, before the first converted byte; an
  // encoding whose converter writes a mark of its own gets no second one.
  if (request.bom && target.sink().write(mark->data(), mark->size()) != mark->size())
    throw *target.sink().failure();

  ProgressLine progress;
  try {
    if (request.headerRow)
      writeHeaderRow(session, model, start.formatId,
                     start.useBlock ? start.block : instance.encodeOptions(), sink);
    const ProgressListener onProgress = [&progress](unsigned long long records, double fraction) {
      progress.update(records, fraction);
    };
    const bool commasKept = numbersKeepTheirCommas(request, start, instance, profile);
    const bool implied = chosen.implied();
    const WarningListener onWarning = [&progress, &target, commasKept, implied](
                                          JobWarning warning, const std::string &message) {
      if (warning == JobWarning::DecimalComma && commasKept) return;
      target.checkWrites();  // a failed write ends the export before its warnings
      progress.finish();
      printWarning(warning, message, implied);
    };
    if (parallel) {
      const std::vector<std::uint8_t> options = instance.encodeOptions();
      const InstanceCopier copy = [&] {
        return std::make_unique<PluginCopy>(module.path(), report.description(), start.formatId,
                                            options);
      };
      runParallelExportJob(session.entryPoints(), instance, copy, report, *ranges, sink, {jobs},
                           onProgress, onWarning);
    } else {
      runExportJob(session.entryPoints(), instance, report, *source, sink, onProgress, onWarning);
    }
    progress.finish();
    if (converter) converter->flush();
  } catch (...) {
    // The sink's thread writes the buffers behind the export: a write that
    // failed before this failure is the one to report, as the export would
    // have stopped at it.
    progress.finish();
    target.checkWrites();
    throw;
  }
  target.commit();
}

void printImpliedReport(const ExportRequest &request) {
  ChosenReport chosen(reportRequest(request));
  if (!chosen.implied())
    fail(ErrorKind::Usage,
         "--print-report: it prints the report implied from data; name a CSV, "
         "TSV, JSON Lines or JSON array file, or give --query");
  if (request.reportPath == "-")
    fail(ErrorKind::Usage,
         "--print-report: a printed report names its data file, and standard "
         "input is none; save the data to a file and name it");
  std::vector<RunFile> files = ChosenReport::namedFiles(reportRequest(request));
  if (request.outputPath != "-")
    files.push_back({"-o " + request.outputPath, request.outputPath, true});
  refuseSharedFiles(files);
  chosen.read();
  nlohmann::ordered_json document = chosen.document();
  // A password is never written into a file in the clear.
  for (const char *key : {"postgres", "odbc"}) {
    if (document["data"].contains(key))
      document["data"][key] = withoutPassword(document["data"][key].get<std::string>());
  }
  const std::string text = reportFileText(document);
  OutputTarget target(request.outputPath,
                      chooseCompression(request.compression, request.outputPath));
  if (target.sink().write(text.data(), text.size()) != text.size()) throw *target.sink().failure();
  target.commit();
}

void listFormats(const std::optional<std::string> &plugin) {
  const PluginModule module(locatePlugin(plugin));
  const PluginSession session(module);
  const PresenterRegistration registration(session.entryPoints(), nullptr);
  const FormatCatalogue &catalogue = session.catalogue();
  std::printf("%-4s %-5s %-32s %s\n", "id", "name", "format", "file type");
  for (std::uint16_t i = 0; i < catalogue.count; ++i) {
    const FormatEntry *entry = catalogue.entries[i];
    if (entry == nullptr) continue;
    const std::vector<std::uint8_t> block = buildOptionsBlock(entry->formatId, ExportOptions{});
    const FormatInstance instance(session, emptyReport(), entry->formatId, block.data());
    std::string fileType;
    const FileTypeList *types = instance.fileTypes();
    for (std::uint16_t t = 0; types != nullptr && t < types->count; ++t) {
      const FileTypeInfo *type = types->items[t];
      if (type == nullptr) continue;
      fileType +=
          (fileType.empty() ? "" : ", ") + displayText(type->typeName ? type->typeName : "");
      if (type->pattern) fileType += std::string(" [") + type->pattern + "]";
    }
    std::printf("%-4u %-5s %-32s %s\n", static_cast<unsigned>(entry->formatId),
                formatChoiceName(entry->formatId).c_str(),
                displayText(entry->displayName ? entry->displayName : "").c_str(),
                fileType.c_str());
  }
}

}  // namespace sepfmt::host
