#include "host/driver/job_listeners.h"

namespace sepfmt::host {

void warnDecimalComma(const WarningListener &warn) {
  if (warn)
    warn(JobWarning::DecimalComma,
         "numbers have a decimal comma, and the plug-in removes every comma from a number "
         "(1234,50 is written 123450)");
}

}  // namespace sepfmt::host
