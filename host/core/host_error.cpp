/*
 * Raises a HostError whose status keeps its default of 0.
 */
#include "host/core/host_error.h"

namespace sepfmt::host {

void fail(ErrorKind kind, const std::string &message) {
  throw HostError(kind, message);
}

}  // namespace sepfmt::host
