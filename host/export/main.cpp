// sepfmt-export: exports a report described in a file through the sepfmt
// plug-in, as comma-, tab- or character-separated text.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>

#include "host/core/host_error.h"
#include "host/driver/job_budget.h"
#include "host/export/defaults_file.h"
#include "host/export/exit_codes.h"
#include "host/export/export_command.h"
#include "host/export/failure_message.h"
#include "host/export/intl_section.h"
#include "host/export/option_checks.h"
#include "host/export/profile_choice.h"
#include "host/export/regional_presets.h"
#include "host/output/compression.h"
#include "sepfmt/rpx.h"

namespace {

using namespace sepfmt::host;

// Shown at the top of --help, and written in fixed lines because the breaks are part of the text.
// It states defaults that other code carries out, such as the iso preset when no profile is found,
// so a change to one needs a change to the other.
constexpr const char *Description =
    "Exports a report through the sepfmt plug-in (sepfmt.so) as comma-separated (csv),\n"
    "tab-separated (tsv) or character-separated (chr) text. The report file is JSON;\n"
    "docs/report-format.md describes it. A data file (.csv, .tsv, .jsonl, .ndjson, or a\n"
    ".json array of records), - with --data-format, or --query on --data-connection is\n"
    "exported by the report it implies: every column in the data's order, every value as\n"
    "the data has it, with a header row and standard quoting (--no-header-row,\n"
    "--no-standard turn them off). Otherwise numbers and dates are written with the\n"
    "regional settings of the profile ([Intl] in $SEPFMT_PROFILE, or\n"
    "~/.config/sepfmt/win.ini; with neither, the iso preset: yyyy-MM-dd dates) unless\n"
    "--same-number-formats / --same-date-formats keep the report's own formats.";

// First part of the help's footer; main appends the parts known only at run time, such as the path
// of the defaults file and the list of presets. Literals that break in the middle of a line, as at
// "implied " and "report\n", join into one printed line.
constexpr const char *Examples =
    "\nExamples:\n"
    "  sepfmt-export data.csv -o out.csv                    the data as it is, by its implied "
    "report\n"
    "  sepfmt-export --query \"SELECT * FROM orders\" --data-connection shop.db\n"
    "  cat data.jsonl | sepfmt-export - --data-format jsonl\n"
    "  sepfmt-export --print-report data.csv > report.json  the implied report, to edit\n"
    "  sepfmt-export examples/sales.json                    CSV on standard output\n"
    "  sepfmt-export -f tsv -o sales.tsv examples/sales.json\n"
    "  sepfmt-export -f chr --separator ';' --quote \"'\" examples/contacts.json\n"
    "  sepfmt-export --regional iso --header-row -o sales.csv examples/sales.json\n"
    "  sepfmt-export --standard --formula-guard -o sales.csv examples/sales.json\n"
    "  sepfmt-export -o sales.csv.zst examples/sales.json    zstd; .gz for gzip\n"
    "  sepfmt-export --dialogs --save-options my.options examples/sales.json\n"
    "  sepfmt-export --options my.options -o sales.csv examples/sales.json\n"
    "  mkdir -p ~/.config/sepfmt && sepfmt-export intl > ~/.config/sepfmt/win.ini\n\n"
    "A file named with -o is written beside its target under a temporary name and\n"
    "renamed when the export succeeded, so a failed or interrupted export leaves the\n"
    "old file as it was. No two files of a run may be one file, however they are\n"
    "spelled or linked: an -o or --save-options that names the report, its data\n"
    "file or database, the profile, the options file, the plug-in or a language\n"
    "module, or the other one, is refused (exit code 2). A file named *.gz is written in gzip, "
    "*.zst in zstd (both\n"
    "at level 1), unless --compress says otherwise. With --encoding a character the\n"
    "encoding cannot represent stops the export with its line and column.\n\n";

// A file the command line names, checked before anything is read; `kind`
// gives the exit code of a missing one. "-" is standard input.
void requireFile(ErrorKind kind, const std::string &what, const std::optional<std::string> &path) {
  // The CLI11 validators answer an empty string when the check passes, so empty() here means that
  // the file exists. An unset or empty path counts as an option not given, which lets a plain
  // string such as the profile be passed as well.
  if (!path || path->empty() || *path == "-" || CLI::ExistingFile(*path).empty()) return;
  // Asked only once the file test has failed, to tell a directory from a path that does not exist.
  const bool directory = CLI::ExistingDirectory(*path).empty();
  fail(kind, "cannot open " + what + " " + *path +
                 (directory ? ": it is a directory" : ": no such file"));
}

}  // namespace

// The options are declared first, then the defaults file is merged in front of the command line,
// the whole is parsed, and the checks run before any work starts. After that one mode is carried
// out: the intl section, the list of formats, the implied report or the export. Failures arrive as
// exceptions and are turned into an exit code here.
int main(int argc, char **argv) {
  CLI::App app(Description, "sepfmt-export");
  // Put together at run time, since the defaults path depends on the environment and the presets
  // and exit codes come from their own tables. The std::string around the first literal is what
  // makes the + a concatenation.
  app.footer(std::string(Examples) + "Defaults: " + defaultsFilePath() +
             " ($XDG_CONFIG_HOME/sepfmt/sepfmt-export.conf,\nelse ~/.config/...), when it "
             "exists, holds one long option a line, read before the\ncommand line: standard, "
             "header-row, lf, regional = iso ... The command line\nwins over it; every option "
             "has a form that undoes it (--no-standard, --no-regional,\n--compress none ...); "
             "--no-defaults ignores the file.\n\nRegional presets (--regional):\n" +
             regionalPresetList() + "\n" + exitCodeTable());
  app.get_formatter()->column_width(34);
  // CLI11 ends the parse with an exception for this flag, as it does for --help; the handler
  // around parse prints the text and returns 0.
  app.set_version_flag("--version", std::string("sepfmt-export ") + SEPFMT_VERSION +
                                        " (host interface version " +
                                        std::to_string(RPX_INTERFACE_VERSION) + ")");

  // CLI11 keeps references to these variables and writes to them during the parse, so they must
  // live as long as the app is used. An option that is not given leaves its variable at the
  // initial value, which is therefore the default.
  ExportRequest request;
  std::string profile;
  std::string regional;
  bool listFormatsOnly = false;
  bool noDefaults = false;
  bool noRegional = false;

  // A name without dashes makes this a positional argument. It is not marked as required, because
  // intl, --list-formats and --query work without it; the test for a missing report comes after
  // those modes.
  app.add_option("report", request.reportPath,
                 "The report file (JSON) to export, a data file whose report is implied, or - "
                 "for standard input (a report, or data with --data-format)")
      ->type_name("REPORT|DATA");
  app.add_option("-f,--format", request.format,
                 "csv, tsv, chr or a numeric format id (default csv)")
      ->type_name("FORMAT");
  app.add_option("-o,--output", request.outputPath,
                 "Write to FILE, whole or not at all (default -, standard output)")
      ->type_name("FILE");
  // The ! makes the second name store false in the same variable. Both names count for the same
  // option, so count() tells that one of them was given and the variable tells which. The pointer
  // is kept for that count.
  auto *headerRow =
      app.add_flag("--header-row,!--no-header-row", request.headerRow,
                   "Begin with a line of the fields' titles, written as the export writes text "
                   "(on for an implied report)");

  // The format's settings come from one place: these options, a kept
  // options file, or the plug-in's dialogs.
  CLI::Option_group *settings = app.add_option_group(
      "Settings", "The format's settings: from these options, from --options or from --dialogs");
  // Options added through the group also land in the list of settings that may not be combined
  // with --options or --dialogs. A new format setting belongs in this group, or those two clashes
  // will not cover it.
  auto *separator =
      settings
          ->add_option("--separator", request.options.separator,
                       "chr: the text between fields, at most 16 bytes (default \",\"; "
                       "a tab is $'\\t' in most shells)")
          ->type_name("TEXT");
  // An empty value is a real choice here, meaning no quotes, so later code cannot take an empty
  // string as a sign that the option was left out.
  auto *quote = settings
                    ->add_option("--quote", request.options.quote,
                                 "chr: the text around text values, at most 16 bytes, or '' for "
                                 "none (default '\"')")
                    ->type_name("TEXT");
  auto *sameNumbers = settings->add_flag(
      "--same-number-formats,!--no-same-number-formats", request.options.sameNumberFormats,
      "Write numbers as the report formats them, not by the regional settings (on for an "
      "implied report without --regional or --profile)");
  auto *sameDates = settings->add_flag(
      "--same-date-formats,!--no-same-date-formats", request.options.sameDateFormats,
      "Write dates as the report formats them, not by the regional settings (as numbers)");
  auto *standard = settings->add_flag(
      "--standard,!--no-standard", request.options.standardQuoting,
      "Quote as RFC 4180 readers want: Python csv, pandas, DuckDB, sqlite, R, spreadsheets "
      "(on for an implied report)");
  settings->add_flag("--formula-guard,!--no-formula-guard", request.options.formulaGuard,
                     "Quote values that begin with = + - @, a tab or a CR behind a ', so that "
                     "spreadsheets show them, not run them");
  settings->add_flag("--lf,!--no-lf", request.options.lfLineEnds,
                     "End lines with LF instead of CR LF, as Unix tools want (CSV readers "
                     "take both)");
  auto *optionsFile =
      app.add_option("--options", request.optionsFile,
                     "Take the format and its settings from an options file of --save-options")
          ->type_name("FILE");
  auto *dialogs = app.add_flag("--dialogs", request.dialogs,
                               "Ask for the settings in the plug-in's dialogs, on the terminal");
  app.add_option("--save-options", request.saveOptionsFile,
                 "Keep this export's format and settings in FILE, to replay them with --options")
      ->type_name("FILE");

  auto *profileOption =
      app.add_option("--profile", profile,
                     "Read the regional settings and language from this profile (INI) file")
          ->type_name("FILE");
  // A name outside the preset list is refused during the parse, so the profile choice later
  // receives a listed name or an empty string.
  auto *regionalOption =
      app.add_option(
             "--regional", regional,
             "Take the regional settings of a preset shipped with the command: iso, us, de, "
             "or none for the plug-in's own")
          ->type_name("NAME")
          ->check(CLI::IsMember(regionalPresetNames()));
  auto *noRegionalOption =
      app.add_flag("--no-regional", noRegional,
                   "Take the regional settings of the profile the plug-in finds, as without "
                   "--regional and --profile (undoes them in the defaults file)");
  app.add_flag("--bom,!--no-bom", request.bom,
               "Begin the output with a byte-order mark in its encoding, as spreadsheets want");
  app.add_option("--encoding", request.encoding,
                 "Convert the output from UTF-8 to an encoding iconv knows (e.g. ISO-8859-15)")
      ->type_name("NAME");
  app.add_option("--compress", request.compression,
                 "Compress the output: gzip or zstd (level 1), or none (default: by the output's "
                 "suffix, .gz or .zst)")
      ->type_name("NAME")
      ->check(CLI::IsMember(compressionNames()));
  app.add_option("--data-connection", request.dataConnection,
                 "Run the report's query on this SQLite file, the PostgreSQL server of this "
                 "libpq connection text or URI, or through this ODBC connection text, instead of "
                 "the report's own")
      ->type_name("TEXT");
  app.add_option("--query", request.query,
                 "Export the rows of this SQL query on --data-connection, by the report they "
                 "imply: an SQLite file (PATH or sqlite:PATH), a PostgreSQL server "
                 "(postgresql://... or host=...) or an ODBC connection (odbc:...)")
      ->type_name("SQL");
  app.add_option("--data-format", request.dataFormat,
                 "What the data on standard input (-) is: csv, tsv or jsonl; without it, - is a "
                 "report")
      ->type_name("NAME")
      ->check(CLI::IsMember(dataFormatNames()));
  // The delimiter splits one argument into several names, and allow_extra_args(false) stops the
  // option from taking the arguments that follow. With "--text-columns zip,phone data.csv" the
  // columns are zip and phone, and data.csv remains the report; without the limit it would be read
  // as a third column.
  app.add_option("--text-columns", request.textColumns,
                 "Implied report: keep these columns as text, as they are written")
      ->type_name("NAME,...")
      ->delimiter(',')
      ->allow_extra_args(false);
  // Takes one NAME=KIND each time it is given and is repeated for further columns. There is no
  // delimiter, so a comma stays part of the argument.
  app.add_option("--column-kind", request.columnKinds,
                 "Implied report: give the column NAME this kind (number, date, boolean, "
                 "string, ...), instead of the one its values suggest")
      ->type_name("NAME=KIND")
      ->allow_extra_args(false);
  app.add_flag("--print-report", request.printReport,
               "Write the report a data file or --query implies, as a report file to edit, "
               "instead of exporting");
  // Declared so that the parser accepts the flag and the help shows it. The decision itself is
  // made by a search of the raw arguments before the parse, because the defaults must already be
  // merged when the parse begins.
  app.add_flag("--no-defaults", noDefaults,
               std::string("Ignore the defaults file (") + defaultsFilePath() + ")");
  // The limits and defaults in the help come from the constants, so the text follows when they
  // change. Shifting right by 20 turns bytes into whole MiB, rounded down: 8388608 would print as
  // 8, and anything under 1048576 as 0.
  app.add_option("--jobs", request.jobs,
                 "Export on N threads (1 to " + std::to_string(MaxExportJobs) +
                     "), each with its own copy of the plug-in (default: one per " +
                     std::to_string(DataBytesPerExtraJob >> 20) +
                     " MiB of a CSV or JSON Lines data file, up to one per core; one per " +
                     std::to_string(KeyRangesPerDefaultJob) +
                     " ranges of a PostgreSQL query's \"key\", up to " +
                     std::to_string(MaxDatabaseJobs) +
                     "; other data and a grid report run on one); the bytes are those of --jobs 1")
      ->type_name("N")
      ->check(wholeNumberIn(1, MaxExportJobs));
  // Zero is refused during the parse, and the upper bound is the largest size_t of the platform.
  app.add_option("--chunk-records", request.chunkRecords,
                 "With several jobs, hand each one N consecutive records at a time, where "
                 "the data does not come in byte ranges (default " +
                     std::to_string(DefaultChunkRecords) +
                     "), or a range of N keys of a "
                     "PostgreSQL query's \"key\" (default " +
                     std::to_string(DefaultKeyRangeRows) + ")")
      ->type_name("N")
      ->check(wholeNumberIn(1, SIZE_MAX));
  app.add_option("--piece-bytes", request.pieceBytes,
                 "With several jobs, hand each one a byte range of about N bytes of a CSV or "
                 "JSON Lines file larger than N bytes, which it reads and parses itself")
      ->type_name("N")
      ->check(wholeNumberIn(1, SIZE_MAX));
  app.add_flag("--list-formats", listFormatsOnly,
               "List the plug-in's formats and their file types");
  // CLI11 takes the value from the environment variable when the option is not among the
  // arguments, so a path set there goes through the same file check as one typed by the user.
  app.add_option("--plugin", request.plugin,
                 "Load this sepfmt.so (default: $SEPFMT_PLUGIN, else next to the command, then "
                 "its install's lib/sepfmt)")
      ->type_name("FILE")
      ->envname("SEPFMT_PLUGIN");

  // Whether this was chosen is read from parsed() after the parse. The checks of the main options
  // still run before the section is printed.
  CLI::App *intl = app.add_subcommand(
      "intl",
      "Print an [Intl] profile section from the current locale (LC_ALL, LC_NUMERIC, LANG ...)");

  // The const view selects the overload that returns pointers to const options, the element type
  // the clash table needs. The list is a snapshot, so it must be taken after the last option has
  // been added to the group.
  const std::vector<const CLI::Option *> settingOptions =
      static_cast<const CLI::Option_group *>(settings)->get_options();
  // The rows are tested in this order and the first clash found is the one reported. With
  // --regional, --profile and --no-regional together, the message is about the first two. The same
  // table goes to the reading of the defaults file.
  const std::vector<OptionClash> clashes = {
      {{regionalOption},
       {profileOption},
       "both choose the profile that the regional settings and the language come from; give one"},
      {{noRegionalOption},
       {regionalOption, profileOption},
       "--no-regional takes the profile the plug-in finds; give it or the other, not both"},
      {{optionsFile},
       settingOptions,
       "the options file holds all of the format's settings; give them on the command line or "
       "keep them in the file, not both"},
      {{dialogs},
       settingOptions,
       "the dialogs ask for the format's settings and take none from the command line; give them "
       "on the command line or in the dialogs, not both"},
      {{optionsFile},
       {dialogs},
       "both give the format's settings, from a file or from the dialogs; give one"},
  };
  // The defaults file's options come first, so that the command line's win.
  const std::vector<std::string> commandLine(argv + 1, argv + argc);
  // A second copy, because the merged list gets the defaults in front and is then reversed, while
  // the question of what the user typed still needs the original order and content.
  std::vector<std::string> arguments = commandLine;
  // Only arguments before a bare "--" are searched, since what follows it is positional. Both
  // sides of the comparison end at that mark, or at the end of the list when there is none, so "--
  // --no-defaults" does not switch the defaults off.
  const bool defaultsIgnored =
      std::find(arguments.begin(), std::find(arguments.begin(), arguments.end(), "--"),
                "--no-defaults") != std::find(arguments.begin(), arguments.end(), "--");
  try {
    // Runs before the parse, so a HostError raised here ends the command before even --help is
    // looked at; --no-defaults skips the step entirely.
    if (!defaultsIgnored) {
      std::vector<std::string> defaults =
          defaultArguments(defaultsFilePath(), app, arguments, clashes);
      // Being in front also of a subcommand's name, the defaults are read as options of the main
      // command and not as arguments of intl.
      arguments.insert(arguments.begin(), defaults.begin(), defaults.end());
    }
  } catch (const HostError &error) {
    return reportFailure(error);
  }
  try {
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
    app.parse(arguments);
  } catch (const CLI::ParseError &error) {
    // Help and version come as a ParseError with exit code 0, and app.exit prints their text. Real
    // errors are reworded and end with ExitUsage in place of CLI11's own codes.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    return reportFailure(parseErrorMessage(error, app), ExitUsage);
  }
  // The counts are valid only after the parse. They separate a choice from a default:
  // --no-header-row leaves headerRow false with headerRowGiven true, while giving neither form
  // leaves headerRowGiven false. An option taken from the defaults file counts as given too.
  request.headerRowGiven = headerRow->count() > 0;
  request.standardGiven = standard->count() > 0;
  request.numberFormatsGiven = sameNumbers->count() > 0;
  request.dateFormatsGiven = sameDates->count() > 0;
  // Regional settings the command line itself asks for; those of the
  // defaults file leave an implied report's values as the data has them.
  request.regionalGiven = commandLineGives(app, commandLine, {regionalOption, profileOption});
  // The count is used and not the text, since --quote '' is given and empty at once.
  request.separatorGiven = separator->count() > 0;
  request.quoteGiven = quote->count() > 0;

  try {
    // Contradictory options are reported before any named file is looked at, so a clash is what
    // the user hears about even when a file is missing as well.
    refuseClashingOptions(clashes);
    checkRequest(request);
    // Must precede the choice of the profile, which points the plug-in at this path. The differing
    // kinds make a missing profile a usage error, while a missing plug-in, options file or report
    // is reported as its own kind.
    requireFile(ErrorKind::Usage, "the profile", profile);
    requireFile(ErrorKind::Plugin, "the plug-in", request.plugin);
    requireFile(ErrorKind::Options, "the options file", request.optionsFile);
    requireFile(ErrorKind::Report, "the report file", request.reportPath);
    // Handled before the profile is chosen, as the section comes from the locale and needs neither
    // profile nor plug-in. The temporary string lives until fputs has returned, so its c_str() is
    // valid for the call.
    if (intl->parsed()) {
      std::fputs(formatIntlSection(settingsFromLocale()).c_str(), stdout);
      return ExitOk;
    }
    // Sets SEPFMT_PROFILE in the environment of this process, so it has to come before the plug-in
    // is loaded and before export threads start, as setenv is not meant to run beside threads that
    // read the environment.
    request.profile = chooseProfile(profile, regional);
    // Needs the profile, which also holds the plug-in's language, but no report; hence its place
    // between the two.
    if (listFormatsOnly) {
      listFormats(request.plugin);
      return ExitOk;
    }
    // A query stands in for the report path, so only the absence of both is an error.
    if (request.reportPath.empty() && !request.query)
      sepfmt::host::fail(ErrorKind::Usage, "the report file: none is named");
    checkReportRequest({request.reportPath, request.query, request.dataConnection,
                        request.dataFormat, request.textColumns, request.columnKinds});
    // Returns before the export, so with --print-report the implied report is written in its
    // place.
    if (request.printReport) {
      printImpliedReport(request);
      return ExitOk;
    }
    // Success means that this call returned; a failure reaches the handlers below as an exception.
    runExport(request);
    return ExitOk;
  } catch (const HostError &error) {
    // The error's own kind decides the exit code, so this handler stands ahead of the general one,
    // which would turn the failure into ExitInternal.
    return reportFailure(error);
  } catch (const std::bad_alloc &) {
    // bad_alloc derives from std::exception and so must be caught before it to keep its own
    // message.
    return reportFailure("the export: out of memory", ExitInternal);
  } catch (const std::exception &error) {
    return reportFailure(std::string("the host failed inside: ") + error.what(), ExitInternal);
  }
}
