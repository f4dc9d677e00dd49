// Profile files: the fuzz bytes are the whole INI file that SEPFMT_PROFILE
// names. RPXINITIALIZE reads the language from it and a job start the
// regional settings, which reach the host's formatValue in the plug-in's
// number and date records.
//
// Promises checked: the profile answers within the caller's buffer with a
// count that is the text's length; RPXINITIALIZE succeeds whatever the file
// says (a language without a module falls back to the own texts); the job
// runs; every field of the records is one of the values its table allows,
// the decimal places of decimals and currencies are the profile's digits and
// the rounding code is the one for them.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "byte_reader.h"
#include "fixed_reports.h"
#include "fuzz_check.h"
#include "fuzz_job_host.h"
#include "fuzz_report.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "sepfmt/rpx.h"

namespace sepfmt::fuzz {
namespace {

// Two files taken in turn, so that every input is a change of the profile.
std::string profilePaths[2];
int nextPath = 0;

const char *const ProfileKeys[][2] = {
    {"intl", "sLanguage"}, {"Intl", "iCurrDigits"}, {"Intl", "iLZero"},     {"Intl", "iNegCurr"},
    {"Intl", "sDecimal"},  {"Intl", "sThousand"},   {"Intl", "sShortDate"}, {"Intl", "iDigits"},
};
const int BufferSizes[] = {1, 2, 10, 100};
// What a start and stop of the module leaves on its heap: the line start,
// comma, tab and quote texts, which stay until unload.
constexpr std::uint32_t ModuleWideTexts = 4;

void writeProfile(const std::string &path, const std::uint8_t *data, std::size_t size) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  FUZZ_REQUIRE(file != nullptr);
  FUZZ_REQUIRE(std::fwrite(data, 1, size, file) == size);
  FUZZ_REQUIRE(std::fclose(file) == 0);
}

void requireProfileAnswersFit() {
  for (const auto &key : ProfileKeys) {
    for (int size : BufferSizes) {
      char buffer[100];
      std::memset(buffer, 'x', sizeof buffer);
      const int count = platform::GetProfileString(key[0], key[1], "dflt", buffer, size);
      FUZZ_REQUIRE(count >= 0 && count < size);
      FUZZ_REQUIRE(static_cast<int>(std::strlen(buffer)) == count);
    }
  }
}

// The profile's digits as a 16-bit setting, held at its limits.
std::int16_t settingOf(const char *key, int defaultValue) {
  const int value = platform::GetProfileInt("Intl", key, defaultValue);
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

std::uint16_t roundingCodeFor(std::int16_t digits) {
  if (digits >= 1 && digits <= 5) return static_cast<std::uint16_t>(6 - digits);
  if (digits >= 6 && digits <= 10) return static_cast<std::uint16_t>(digits + 7);
  return 6;
}

void checkSpec(const FieldItem *field, const void *spec) {
  const std::uint16_t kind = field->valueInfo->kind;
  if (kind == RPX_KIND_DATE) {
    const auto *date = static_cast<const DateFormatSpec *>(spec);
    FUZZ_REQUIRE(date->dateOrder <= RPX_DATE_MONTH_FIRST);
    FUZZ_REQUIRE(date->dayLeadingZero <= 1 && date->monthLeadingZero <= 1 &&
                 date->fourDigitYear <= 1);
    FUZZ_REQUIRE(std::strlen(date->firstSeparator) == 1);
    return;
  }
  const auto *number = static_cast<const NumberFormatSpec *>(spec);
  FUZZ_REQUIRE(number->negativeFormat >= RPX_NEGATIVE_LEADING_MINUS &&
               number->negativeFormat <= RPX_NEGATIVE_PARENTHESES);
  FUZZ_REQUIRE(number->symbolSpacing == 1 || number->symbolSpacing == 2);
  FUZZ_REQUIRE(number->symbolFirst <= 1 && number->signInsideSymbol <= 1);
  FUZZ_REQUIRE(number->leadingZero <= 1);
  FUZZ_REQUIRE(number->currencySymbol != nullptr && number->currencySymbol[0] == '\0');
  if (kind == RPX_KIND_DECIMAL || kind == RPX_KIND_CURRENCY) {
    const std::int16_t digits = settingOf(kind == RPX_KIND_DECIMAL ? "iDigits" : "iCurrDigits", 2);
    FUZZ_REQUIRE(number->decimalPlaces == digits);
    FUZZ_REQUIRE(number->roundingCode == roundingCodeFor(digits));
  }
}

}  // namespace
}  // namespace sepfmt::fuzz

using namespace sepfmt::fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char directory[] = "/tmp/sepfmt-profile-fuzz-XXXXXX";
  FUZZ_REQUIRE(mkdtemp(directory) != nullptr);
  profilePaths[0] = std::string(directory) + "/a.ini";
  profilePaths[1] = std::string(directory) + "/b.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string &path = profilePaths[nextPath];
  nextPath = 1 - nextPath;
  writeProfile(path, data, size);
  setenv("SEPFMT_PROFILE", path.c_str(), 1);

  FUZZ_REQUIRE(RPXINITIALIZE(0) == StatusOk);
  requireProfileAnswersFit();

  ByteReader reportBytes(EveryKindReport, sizeof EveryKindReport);
  const FuzzReport report(reportBytes);
  FuzzJobHost host(report);
  host.observeSpecs(checkSpec);
  const CommaTabOptionBlock block = {sizeof block, 0, 0};
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  FUZZ_REQUIRE(RPXINITEXPORTFORMAT(0, report.report(), RPX_FORMAT_CSV, &block, &instance,
                                   &fileTypes) == StatusOk);
  host.beginEntry();
  std::uint16_t status = RPXSTARTJOB(instance, host.services());
  host.endEntry(status);
  FUZZ_REQUIRE(status == StatusOk);
  host.beginEntry();
  status = RPXPROCESSRECORD(instance, 0, 0);
  host.endEntry(status);
  FUZZ_REQUIRE(status == StatusOk);
  host.beginEntry();
  status = RPXENDJOB(instance);
  host.endEntry(status);
  FUZZ_REQUIRE(status == StatusOk);
  FUZZ_REQUIRE(host.output().size() > 2 && host.output().ends_with("\r\n"));

  RPXTERMEXPORTFORMAT(instance, 0);
  FUZZ_REQUIRE(RPXTERMINATE() == StatusOk);
  FUZZ_REQUIRE(sepfmt::platform::heapLiveBlocks() == ModuleWideTexts);
  return 0;
}
