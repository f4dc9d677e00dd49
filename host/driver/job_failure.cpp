#include "host/driver/job_failure.h"

#include "host/plugin/plugin_session.h"

namespace sepfmt::host {

void jobFailed(std::uint16_t status, const char *call, const JobHost &host) {
  if (host.failure() && host.failureStatus() == status) throw *host.failure();
  checkStatus(status, call);
  throw HostError(ErrorKind::Status, call, status);  // not reached: the status is not 0
}

}  // namespace sepfmt::host
