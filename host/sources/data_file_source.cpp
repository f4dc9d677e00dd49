/*
 * Words the refusal of a record over MaxRecordBytes: the overload taking a path and a line number
 * only forms the place text, and the other overload raises the error.
 */
#include "host/sources/data_file_source.h"

#include "host/core/host_error.h"

namespace sepfmt::host {

[[noreturn]] void failRecordTooLong(const std::string &where) {
  fail(ErrorKind::Report, where + ": a record longer than " + std::to_string(MaxRecordBytes >> 20) +
                              " MiB (" + std::to_string(MaxRecordBytes) +
                              " bytes), the most one record may take");
}

[[noreturn]] void failRecordTooLong(const std::string &path, long long line) {
  failRecordTooLong(path + ": line " + std::to_string(line));
}

}  // namespace sepfmt::host
