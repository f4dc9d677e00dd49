#include "host/driver/job_listeners.h"

namespace sepfmt::host {

void warnOfNumbers(const NumberNotes &notes, const WarningListener &warn) {
  if (!warn) return;
  if (notes.droppedDecimalComma)
    warn(JobWarning::DecimalComma,
         "numbers have a decimal comma, and the plug-in removes every comma from a number "
         "(1234,50 is written 123450)");
  if (notes.emptyDecimalMark)
    warn(JobWarning::EmptyDecimalMark,
         "the regional settings' decimal mark (sDecimal) is empty; numbers are written with \".\" "
         "as their decimal mark");
}

}  // namespace sepfmt::host
