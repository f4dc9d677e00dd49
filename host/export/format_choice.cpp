/*
 * Translates between the format a user types and the plug-in's numeric id; one table serves both
 * directions, so a name added there is both accepted and printed.
 */
#include "host/export/format_choice.h"

#include <cctype>
#include <charconv>

#include "host/core/host_error.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

namespace {

struct FormatName {
  const char *name;
  std::uint32_t id;
};

constexpr FormatName formatNames[] = {
    {"csv", RPX_FORMAT_CSV}, {"tsv", RPX_FORMAT_TSV}, {"chr", RPX_FORMAT_CHR}};

}  // namespace

std::uint32_t parseFormatChoice(const std::string &text) {
  std::string lower;
  for (const char c : text)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const FormatName &entry : formatNames) {
    if (lower == entry.name) return entry.id;
  }
  // The plug-in takes any other id as chr; the command names only the
  // formats its catalogue lists.
  std::uint32_t id = 0;
  // from_chars takes neither leading blanks nor a sign, and an overflowing number sets error. It
  // stops quietly at the first non-digit, so "1x" would pass as 1 without the check on end.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (!text.empty() && error == std::errc() && end == text.data() + text.size() &&
      id < RPX_FORMAT_COUNT)
    return id;
  fail(ErrorKind::Usage, "unknown format \"" + text +
                             "\": choose csv, tsv, chr or a format id 0 to " +
                             std::to_string(RPX_FORMAT_COUNT - 1));
}

std::string formatChoiceName(std::uint32_t formatId) {
  for (const FormatName &entry : formatNames) {
    if (entry.id == formatId) return entry.name;
  }
  // Digits again, which parseFormatChoice reads back if the id is below RPX_FORMAT_COUNT.
  return std::to_string(formatId);
}

}  // namespace sepfmt::host
