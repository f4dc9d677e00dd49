// A job step that answered a non-zero status, turned into the exception the
// caller reports.
#pragma once

#include <cstdint>

#include "host/driver/job_host.h"

namespace sepfmt::host {

// Throws the host's own failure when the status is the one a host callback
// answered, else HostError(ErrorKind::Status) naming the call.
[[noreturn]] void jobFailed(std::uint16_t status, const char *call, const JobHost &host);

}  // namespace sepfmt::host
