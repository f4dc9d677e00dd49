// The exit codes of sepfmt-export: one for each kind of failure, and one
// for each status the plug-in can answer (10 + the status).
#pragma once

#include <cstdint>

#include "host/core/host_error.h"

namespace sepfmt::host {

inline constexpr int ExitOk = 0;
inline constexpr int ExitInternal = 1;        // a failure inside the host itself
inline constexpr int ExitUsage = 2;           // a bad command line
inline constexpr int ExitReport = 3;          // a missing or malformed report or data file
inline constexpr int ExitPlugin = 4;          // the plug-in cannot be found or loaded
inline constexpr int ExitOutput = 5;          // the output cannot be created or written
inline constexpr int ExitEncoding = 6;        // a character the encoding cannot represent
inline constexpr int ExitOptions = 7;         // a missing or malformed options file
inline constexpr int ExitTerminal = 8;        // --dialogs without a terminal
inline constexpr int ExitStatusBase = 10;     // + StatusNoMemory ... StatusTextMissing
inline constexpr int ExitUnknownStatus = 19;  // a status the plug-in does not define
inline constexpr int ExitDatabaseOpen = 20;   // the database cannot be opened or reached
inline constexpr int ExitDatabaseQuery = 21;  // the database refused the query
inline constexpr int ExitDatabaseRead = 22;   // the database failed while its rows were read

int exitCodeFor(const HostError &error);
// The help text's table of exit codes.
const char *exitCodeTable();

}  // namespace sepfmt::host
