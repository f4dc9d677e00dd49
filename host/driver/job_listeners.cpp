/*
 * Turns the notes gathered over an export into at most one warning per kind, in a fixed order, and
 * passes each to the caller's listener.
 */
#include "host/driver/job_listeners.h"

namespace sepfmt::host {

// Calling an empty std::function throws, so without a listener there is nothing to do.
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
  if (notes.twoDigitYear)
    warn(JobWarning::TwoDigitYear,
         "the regional short date (sShortDate) has a two-digit year, so dates of different "
         "centuries are written alike (1899-12-31, 1999-12-31 and 2099-12-31 all end in 99); "
         "a four-digit year (yyyy) in sShortDate keeps them apart");
  // The details of the first number are filled in only along with the count, so they are read only
  // when it is above 0. One loss reads "1 number was", five read "5 numbers were".
  if (notes.roundedNumbers > 0)
    warn(JobWarning::RoundedNumbers,
         std::to_string(notes.roundedNumbers) +
             (notes.roundedNumbers == 1 ? " number was" : " numbers were") +
             " rounded to the regional settings' decimal places (the first: record " +
             std::to_string(notes.firstRoundedRecord) + ", column \"" + notes.firstRoundedColumn +
             "\", " + notes.firstRoundedValue + " written " + notes.firstRoundedText + ")");
}

}  // namespace sepfmt::host
