/*
 * Turns a job's texts and option bits into the settings its fields are written by, deciding once
 * what would otherwise be tested for every value.
 */
#include "engine/job_settings.h"

#include "engine/line_texts.h"
#include "sepfmt/rpx.h"

namespace sepfmt::engine {

JobSettings makeJobSettings(const JobSettingsSource &source) {
  JobSettings settings;
  // Both views borrow the source's text, which must be non-null and outlive the settings.
  settings.separator = source.separator;
  settings.quote = source.quote;
  settings.standardQuoting = (source.extensions & RPX_OPTION_STANDARD_QUOTING) != 0;
  settings.formulaGuard = (source.extensions & RPX_OPTION_FORMULA_GUARD) != 0;
  settings.lineEnd = (source.extensions & RPX_OPTION_LF_LINE_ENDS) != 0 ? LfLineEnd : LineEnd;
  settings.textByCharacter = source.textByCharacter;
  // A decimal comma is part of the number; standard quoting writes a number
  // as the host gave it.
  settings.commaRule = source.decimalComma || settings.standardQuoting ? CommaRule::KeepAll
                                                                       : CommaRule::DropThousands;
  settings.byteFraming = settings.separator.size() == 1 && settings.quote.size() == 1;
  settings.separatorIsComma = settings.separator == ",";
  // Indexing byte 0 of each text is valid only here, as either may be empty.
  if (settings.byteFraming) {
    settings.enclosingBytes = FourBytes(settings.quote[0], settings.separator[0], '\r', '\n');
  }
  // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes; OR lets one byte
  // hold both roles.
  const auto mark = [&settings](char byte, std::uint8_t role) {
    settings.byteRoles[static_cast<unsigned char>(byte)] |= role;
  };
  mark('\r', JobSettings::Encloses);
  mark('\n', JobSettings::Encloses);
  for (const char byte : settings.separator) mark(byte, JobSettings::Encloses);
  // With quote " and separator ; the quote's entry becomes 3, those of ; CR and LF 1.
  if (!settings.quote.empty())
    mark(settings.quote[0], JobSettings::Encloses | JobSettings::QuoteByte);
  return settings;
}

}  // namespace sepfmt::engine
