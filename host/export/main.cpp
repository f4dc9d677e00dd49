// sepfmt-export: exports a report described in a file through the sepfmt
// plug-in, as comma-, tab- or character-separated text.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "host/core/host_error.h"
#include "host/export/exit_codes.h"
#include "host/export/export_command.h"
#include "host/export/intl_section.h"
#include "sepfmt/rpx.h"

namespace {

using namespace sepfmt::host;

constexpr const char *Description =
    "Exports a report through the sepfmt plug-in (sepfmt.so) as comma-separated (csv),\n"
    "tab-separated (tsv) or character-separated (chr) text. The report file is JSON;\n"
    "docs/report-format.md describes it. Numbers and dates are written with the regional\n"
    "settings of the profile ([Intl] in $SEPFMT_PROFILE, or ~/.config/sepfmt/win.ini)\n"
    "unless --same-number-formats / --same-date-formats keep the report's own formats.";

constexpr const char *Examples =
    "\nExamples:\n"
    "  sepfmt-export examples/sales.json                    CSV on standard output\n"
    "  sepfmt-export -f tsv -o sales.tsv examples/sales.json\n"
    "  sepfmt-export -f chr --separator ';' --quote \"'\" examples/contacts.json\n"
    "  sepfmt-export --standard --formula-guard -o sales.csv examples/sales.json\n"
    "  sepfmt-export --dialogs --save-options my.options examples/sales.json\n"
    "  sepfmt-export --options my.options -o sales.csv examples/sales.json\n"
    "  sepfmt-export intl > ~/.config/sepfmt/win.ini\n\n"
    "A file named with -o is written beside its target under a temporary name and\n"
    "renamed when the export succeeded, so a failed export leaves the old file as it\n"
    "was. With --encoding a character the encoding cannot represent stops the export\n"
    "with its line and column. The settings come from one place: the command line,\n"
    "--options or --dialogs.\n\n";

int fail(const HostError &error) {
  std::fprintf(stderr, "sepfmt-export: %s\n", error.what());
  if (error.kind() == ErrorKind::Status && error.status() == StatusNullPointer)
    std::fprintf(stderr,
                 "sepfmt-export: a report needs a header, a detail and a footer section, and a "
                 "group header\n"
                 "and footer for every group level from 1 to the number of groups\n");
  return exitCodeFor(error);
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app(Description, "sepfmt-export");
  app.footer(std::string(Examples) + exitCodeTable());
  app.get_formatter()->column_width(34);

  ExportRequest request;
  std::string profile;
  bool listFormatsOnly = false;

  app.add_option("report", request.reportPath, "The report file (JSON) to export")
      ->type_name("REPORT");
  app.add_option("-f,--format", request.format,
                 "csv, tsv, chr or a numeric format id (default csv)")
      ->type_name("FORMAT");
  app.add_option("-o,--output", request.outputPath,
                 "Write to FILE, whole or not at all (default -, standard output)")
      ->type_name("FILE");
  auto *separator =
      app.add_option("--separator", request.options.separator,
                     "chr: the text between fields, at most 16 characters (default \",\"; "
                     "a tab is $'\\t' in most shells)")
          ->type_name("TEXT");
  auto *quote =
      app.add_option("--quote", request.options.quote,
                     "chr: the text around text values, at most 16 characters, or '' for none "
                     "(default '\"')")
          ->type_name("TEXT");
  auto *sameNumbers =
      app.add_flag("--same-number-formats", request.options.sameNumberFormats,
                   "Write numbers as the report formats them, not by the regional settings");
  auto *sameDates =
      app.add_flag("--same-date-formats", request.options.sameDateFormats,
                   "Write dates as the report formats them, not by the regional settings");
  auto *standard = app.add_flag(
      "--standard", request.options.standardQuoting,
      "Quote as RFC 4180 readers want: Python csv, pandas, DuckDB, sqlite, R, spreadsheets");
  auto *formulaGuard =
      app.add_flag("--formula-guard", request.options.formulaGuard,
                   "Quote values that begin with = + - @, a tab or a CR behind a ', so that "
                   "spreadsheets show them, not run them");
  auto *lf = app.add_flag("--lf", request.options.lfLineEnds,
                          "End lines with LF instead of CR LF, as Unix tools want (CSV readers "
                          "take both)");
  auto *optionsFile =
      app.add_option("--options", request.optionsFile,
                     "Take the format and its settings from an options file of --save-options")
          ->type_name("FILE");
  app.add_option("--save-options", request.saveOptionsFile,
                 "Keep this export's format and settings in FILE, to replay them with --options")
      ->type_name("FILE");
  auto *dialogs = app.add_flag("--dialogs", request.dialogs,
                               "Ask for the settings in the plug-in's dialogs, on the terminal");
  app.add_option("--profile", profile,
                 "Read the regional settings and language from this profile (INI) file")
      ->type_name("FILE");
  app.add_flag("--bom", request.bom,
               "Begin the output with a byte-order mark, as spreadsheets want");
  app.add_option("--encoding", request.encoding,
                 "Convert the output from UTF-8 to an encoding iconv knows (e.g. ISO-8859-15)")
      ->type_name("NAME");
  app.add_flag("--list-formats", listFormatsOnly,
               "List the plug-in's formats and their file types");
  app.add_option(
         "--plugin", request.plugin,
         "Load this sepfmt.so (default: next to the command, then its install's lib/sepfmt)")
      ->type_name("FILE");

  CLI::App *intl = app.add_subcommand(
      "intl",
      "Print an [Intl] profile section from the current locale (LC_ALL, LC_NUMERIC, LANG ...)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    const int code = app.exit(error);
    return code == 0 ? ExitOk : ExitUsage;
  }
  request.separatorGiven = separator->count() > 0;
  request.quoteGiven = quote->count() > 0;
  // Settings come from one place: the command line, a kept options file, or the dialogs.
  const bool settingsGiven = request.separatorGiven || request.quoteGiven ||
                             sameNumbers->count() > 0 || sameDates->count() > 0 ||
                             standard->count() > 0 || formulaGuard->count() > 0 || lf->count() > 0;
  if ((dialogs->count() > 0) + (optionsFile->count() > 0) + settingsGiven > 1) {
    std::fprintf(stderr,
                 "sepfmt-export: take the settings from the command line (--separator, --quote, "
                 "--same-..., --standard,\n--formula-guard, --lf), from --options FILE or "
                 "from --dialogs, not from two of them\n");
    return ExitUsage;
  }

  try {
    if (intl->parsed()) {
      std::fputs(formatIntlSection(settingsFromLocale()).c_str(), stdout);
      return ExitOk;
    }
    if (!profile.empty()) useProfile(profile);
    if (listFormatsOnly) {
      listFormats(request.plugin);
      return ExitOk;
    }
    if (request.reportPath.empty())
      sepfmt::host::fail(ErrorKind::Usage, "name a report file (see --help)");
    runExport(request);
    return ExitOk;
  } catch (const HostError &error) {
    return fail(error);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "sepfmt-export: %s\n", error.what());
    return ExitInternal;
  }
}
