// How sepfmt-export reports a failure: one line, "sepfmt-export: <what>:
// <why>", on standard error; a bad command line adds where to read more.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "host/core/host_error.h"

namespace sepfmt::host {

// Prints the failure and answers the command's exit code for it.
int reportFailure(const HostError &error);
int reportFailure(const std::string &message, int exitCode);
// What a command line CLI11 could not parse is wrong with it, as one message.
std::string parseErrorMessage(const CLI::ParseError &error, const CLI::App &app);

}  // namespace sepfmt::host
