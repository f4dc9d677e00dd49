// The one exception type of the host. It never crosses into the plug-in:
// every callback catches it and answers a status instead.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sepfmt::host {

// What went wrong, so that a command can choose its exit code.
enum class ErrorKind {
  Usage,     // a bad command line or option value
  Report,    // a missing or malformed report file or data record
  Plugin,    // the plug-in could not be found, loaded or resolved
  Options,   // a missing or malformed options file
  Output,    // the destination could not be created or written
  Encoding,  // the output could not be converted to the chosen encoding
  Status,    // an entry point answered a non-zero status
  Terminal,  // the dialogs need a terminal and there is none
  // The report's database: it cannot be opened or reached, it refused the
  // query, or it failed (or went away) while its rows were read.
  DatabaseOpen,
  DatabaseQuery,
  DatabaseRead,
};

class HostError : public std::runtime_error {
 public:
  HostError(ErrorKind kind, const std::string &message, std::uint16_t status = 0)
      : std::runtime_error(message), kind_(kind), status_(status) {}
  ErrorKind kind() const { return kind_; }
  // For ErrorKind::Status: the status the entry point answered.
  std::uint16_t status() const { return status_; }

 private:
  ErrorKind kind_;
  std::uint16_t status_;
};

[[noreturn]] void fail(ErrorKind kind, const std::string &message);

}  // namespace sepfmt::host
