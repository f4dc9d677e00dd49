/*
 * Stores an export's format id and options block as JSON and reads them back for a later run.
 * Saving turns the block into hexadecimal and adds a readable description of it; reading ignores
 * that description and rebuilds the block from the digits. Reading checks the version first, then
 * the types, the ranges and finally the block itself, and reports failures as ErrorKind::Options
 * with the path in the checks made here.
 */
#include "host/export/options_file.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "host/core/host_error.h"
#include "host/core/limits.h"
#include "host/output/output_target.h"
#include "host/plugin/options_block.h"
#include "host/values/json_reader.h"

namespace sepfmt::host {

namespace {

// Written to each file and compared for equality on reading, so raising it makes files saved
// earlier unreadable.
constexpr int OptionsFileVersion = 1;

// Two digits a byte, high half first: 59 becomes "3b".
std::string toHex(const std::vector<std::uint8_t> &bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : bytes) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 15]);
  }
  return hex;
}

std::vector<std::uint8_t> fromHex(const std::string &hex, const std::string &path) {
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Does not return, which is why the lambda needs no value after it.
    fail(ErrorKind::Options, path + ": \"block\" must be hexadecimal digits");
  };
  // Must come before the loop, which reads two digits at a time and would otherwise run past the
  // last one.
  if (hex.size() % 2 != 0)
    fail(ErrorKind::Options, path + ": \"block\" must have an even number of digits");
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  return bytes;
}

}  // namespace

void saveOptionsFile(const std::string &path, const SavedOptions &options) {
  // Done before the target is opened, so an exception here leaves an existing file alone.
  const ExportOptions settings = describeOptionsBlock(options.formatId, options.block);
  nlohmann::json document = {{"sepfmtOptions", OptionsFileVersion},
                             {"formatId", options.formatId},
                             {"block", toHex(options.block)}};
  nlohmann::json readable = {{"sameNumberFormats", settings.sameNumberFormats},
                             {"sameDateFormats", settings.sameDateFormats},
                             {"standardQuoting", settings.standardQuoting},
                             {"formulaGuard", settings.formulaGuard},
                             {"lfLineEnds", settings.lfLineEnds}};
  // The comma and tab formats have fixed separators, so these two settings are shown for the other
  // formats only.
  if (!isCommaTabFormat(options.formatId)) {
    readable["separator"] = settings.separator;
    readable["quote"] = settings.quote;
  }
  document["settings"] = readable;
  // The settings are for reading only: a separator that is no UTF-8 shows
  // with a replacement character there, while the block keeps its bytes.
  const std::string text =
      document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  OutputTarget target(path);
  target.sink().write(text.data(), text.size());
  // Without this last step the written text does not replace the file.
  target.commit();
}

SavedOptions readOptionsFile(const std::string &path) {
  // A pipe or a device would hold the command on its open or its read; a
  // directory is named by the reader.
  struct stat info {};
  // When stat fails the test is passed over, and the reader reports the missing file.
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    fail(ErrorKind::Options, path + ": the options file is not a regular file");
  nlohmann::json document;
  try {
    document = readJsonFile(path, "options file", MaxOptionsFileBytes);
  } catch (const HostError &error) {
    fail(ErrorKind::Options, error.what());
  }
  if (!document.is_object() || !document.contains("sepfmtOptions"))
    fail(ErrorKind::Options,
         path + ": not a sepfmt options file (\"sepfmtOptions\": 1 is missing)");
  const nlohmann::json &version = document["sepfmtOptions"];
  // The type is tested first, because get on a string would throw the JSON library's own
  // exception.
  if (!version.is_number_integer() || version.get<std::int64_t>() != OptionsFileVersion)
    fail(ErrorKind::Options, path + ": \"sepfmtOptions\" is " + jsonForMessage(version) +
                                 ", not the number " + std::to_string(OptionsFileVersion) +
                                 " of the options files this command reads");
  if (!document.contains("formatId") || !document["formatId"].is_number_unsigned() ||
      !document.contains("block") || !document["block"].is_string())
    fail(ErrorKind::Options,
         path + ": needs \"formatId\" (a number) and \"block\" (hexadecimal digits)");
  SavedOptions options;
  // Compared at 64 bits before narrowing, since 4294967296 would otherwise turn into format 0.
  if (document["formatId"].get<std::uint64_t>() > UINT32_MAX)
    fail(ErrorKind::Options, path + ": \"formatId\" is out of range");
  options.formatId = document["formatId"].get<std::uint32_t>();
  options.block = fromHex(document["block"].get<std::string>(), path);
  try {
    checkOptionsBlock(options.formatId, options.block);
  } catch (const HostError &error) {
    fail(ErrorKind::Options, path + ": " + error.what());
  }
  return options;
}

}  // namespace sepfmt::host
