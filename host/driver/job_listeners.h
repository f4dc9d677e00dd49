// What an export job tells its caller while it runs and at its end.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace sepfmt::host {

// Called after every report record (or run of records) with the count so
// far and how far the data has been read (0 to 1, negative when unknown).
using ProgressListener = std::function<void(unsigned long long records, double fraction)>;

// What an export may need a word about though it succeeds, each said once
// at the end of the job.
enum class JobWarning {
  GroupOrder,        // a group's key came back after its group ended
  DecimalComma,      // a decimal comma of the report may be taken for a thousands separator
  EmptyDecimalMark,  // the regional decimal mark was empty, "." written instead
  TwoDigitYear,      // dates were written with the regional short date's two-digit year
  RoundedNumbers,    // numbers lost digits to the regional settings' decimal places
  FewerJobs,         // jobs of a parallel export could not start: the others did their share
};
using WarningListener = std::function<void(JobWarning warning, const std::string &message)>;

// What the host saw of the plug-in's numbers, and of its dates, over a job
// or over part of it.
struct NumberNotes {
  // The report showed a number whose decimal comma and three decimals read
  // as a thousands separator under regional settings with a decimal point.
  bool decimalCommaLikeThousands = false;
  bool emptyDecimalMark = false;  // a number was asked for with no decimal mark
  // A date was written by a short date with two digits of the year: the
  // century is lost.
  bool twoDigitYear = false;

  // Numbers the regional settings' decimal places wrote with fewer digits
  // than they have, and the first of them: its record (from 1), its
  // column, its value and what was written.
  unsigned long long roundedNumbers = 0;
  unsigned long long firstRoundedRecord = 0;
  std::string firstRoundedColumn;
  std::string firstRoundedValue;
  std::string firstRoundedText;

  // The notes of a later part of the job, `recordsBefore` records after
  // the first of this one.
  void add(const NumberNotes &other, unsigned long long recordsBefore = 0) {
    decimalCommaLikeThousands = decimalCommaLikeThousands || other.decimalCommaLikeThousands;
    emptyDecimalMark = emptyDecimalMark || other.emptyDecimalMark;
    twoDigitYear = twoDigitYear || other.twoDigitYear;
    if (roundedNumbers == 0 && other.roundedNumbers > 0) {
      firstRoundedRecord = other.firstRoundedRecord + recordsBefore;
      firstRoundedColumn = other.firstRoundedColumn;
      firstRoundedValue = other.firstRoundedValue;
      firstRoundedText = other.firstRoundedText;
    }
    roundedNumbers += other.roundedNumbers;
  }
};

// The warnings the notes call for, each once.
void warnOfNumbers(const NumberNotes &notes, const WarningListener &warn);

}  // namespace sepfmt::host
