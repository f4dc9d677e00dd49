#include "host/driver/job_listeners.h"

namespace sepfmt::host {

void warnOfNumbers(const NumberNotes &notes, const WarningListener &warn) {
  if (!warn) return;
  if (notes.decimalCommaLikeThousands)
    warn(JobWarning::DecimalComma,
         "the report shows numbers with a decimal comma and three decimals, which regional "
         "settings with a decimal point take for a thousands separator (1,250 is written 1250)");
  if (notes.emptyDecimalMark)
    warn(JobWarning::EmptyDecimalMark,
         "the regional settings' decimal mark (sDecimal) is empty; numbers are written with \".\" "
         "as their decimal mark");
}

}  // namespace sepfmt::host
