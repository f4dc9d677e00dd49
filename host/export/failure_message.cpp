#include "host/export/failure_message.h"

#include <cstdio>

#include "host/export/exit_codes.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

int reportFailure(const std::string &message, int exitCode) {
  std::fprintf(stderr, "sepfmt-export: %s\n", message.c_str());
  if (exitCode == ExitUsage) std::fputs("Run with --help for more information.\n", stderr);
  return exitCode;
}

int reportFailure(const HostError &error) {
  std::string message = error.what();
  // The plug-in's status says only that the report is inconsistent; what it
  // checks is said with it.
  if (error.kind() == ErrorKind::Status && error.status() == StatusNullPointer)
    message +=
        "; a report needs a header, a detail and a footer section, and a group header and "
        "footer for every group level from 1 to the number of groups";
  return reportFailure(message, exitCodeFor(error));
}

std::string parseErrorMessage(const CLI::ParseError &error, const CLI::App &app) {
  if (dynamic_cast<const CLI::ExtrasError *>(&error) != nullptr) {
    std::string extras;
    for (const std::string &argument : app.remaining())
      extras += (extras.empty() ? "" : " ") + argument;
    return extras + ": not an option or argument of this command";
  }
  // CLI11's own messages name the option first ("--format: 1 required
  // FORMAT missing").
  return error.what();
}

}  // namespace sepfmt::host
