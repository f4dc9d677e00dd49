/*
 * Turns a HostError into the exit code of the process and holds the help text that explains the
 * codes. The error's kind decides first; for a status error, the status number does. The table is
 * plain text that repeats the header's constants, so a changed code must be changed in both
 * places.
 */
#include "host/export/exit_codes.h"

#include "host/core/host_status.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

int exitCodeFor(const HostError &error) {
  // There is no default: a new kind without a case here would go on to the status switch.
  switch (error.kind()) {
    case ErrorKind::Usage:
      return ExitUsage;
    case ErrorKind::Report:
      return ExitReport;
    case ErrorKind::Plugin:
      return ExitPlugin;
    case ErrorKind::Options:
      return ExitOptions;
    case ErrorKind::Output:
      return ExitOutput;
    case ErrorKind::Encoding:
      return ExitEncoding;
    case ErrorKind::Terminal:
      return ExitTerminal;
    case ErrorKind::DatabaseOpen:
      return ExitDatabaseOpen;
    case ErrorKind::DatabaseQuery:
      return ExitDatabaseQuery;
    case ErrorKind::DatabaseRead:
      return ExitDatabaseRead;
    case ErrorKind::Status:
      break;
  }
  // These statuses keep their number above the base: the table's 12 for StatusNoMemory is 10 + 2.
  switch (error.status()) {
    case StatusNoMemory:
    case StatusShortWrite:
    case StatusNullPointer:
    case StatusCancelled:
    case StatusTextMissing:
      return ExitStatusBase + error.status();
    default:
      // Statuses from HostStatusOutputFailed up count as failures inside the host; any other
      // unlisted one becomes 19 instead of 10 plus its number.
      return error.status() >= HostStatusOutputFailed ? ExitInternal : ExitUnknownStatus;
  }
}

const char *exitCodeTable() {
  // Codes 9 to 11, 14 and 18 have no line. The text is one literal, so the pointer stays valid and
  // is not to be freed.
  return "Exit codes:\n"
         "   0  the export was written\n"
         "   1  the host failed inside (or the plug-in broke the host contract)\n"
         "   2  bad command line, unknown format or encoding\n"
         "   3  the report or its data file is missing or malformed\n"
         "   4  the plug-in cannot be found or loaded\n"
         "   5  the output cannot be created or written (a full disk, say)\n"
         "   6  the output holds a character the chosen encoding cannot represent\n"
         "   7  the options file is missing or malformed\n"
         "   8  --dialogs needs a terminal\n"
         "  12  the plug-in ran out of memory (StatusNoMemory)\n"
         "  13  the output took fewer bytes than written (StatusShortWrite)\n"
         "  15  the plug-in found the report inconsistent (StatusNullPointer)\n"
         "  16  an options dialog was cancelled (StatusCancelled)\n"
         "  17  the plug-in's resource module lacks a text (StatusTextMissing)\n"
         "  19  the plug-in answered a status it does not define\n"
         "  20  the report's database cannot be opened or reached\n"
         "  21  the database refused the report's query\n"
         "  22  the database failed or went away while its rows were read\n";
}

}  // namespace sepfmt::host
