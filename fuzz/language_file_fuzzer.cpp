// Language module text files: the fuzz bytes are a translator's file, read by
// the resource generator's parser and written out as its C source; the texts
// it accepts then serve the plug-in as its string table, as a module built
// from the file would.
//
// Promises checked: the parser accepts or refuses with ResourceFileError and
// nothing else; every text survives the C string literal it is written as;
// RPXINITIALIZE answers 0 when the required texts are there and 7 when one is
// missing or empty; the catalogue then shows the texts cut to 254 bytes; each
// format writes its line with the line start, separator and quote of the
// file, cut to 15 bytes; nothing is left on the heap but the module-wide texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/boundary_state.h"
#include "boundary/own_resources.h"
#include "byte_reader.h"
#include "c_source.h"
#include "fixed_reports.h"
#include "fuzz_check.h"
#include "fuzz_job_host.h"
#include "fuzz_report.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "resource_file.h"
#include "sepfmt/rpx.h"

namespace sepfmt::fuzz {
namespace {

constexpr std::uint16_t RequiredTexts[] = {1000, 1001, 1002, 1003, 1004,
                                           1005, 1006, 1008, 1009, 1010};
constexpr std::uint16_t FirstFormatNameText = 1000;
constexpr std::uint16_t LineStartText = 1007;
constexpr std::uint16_t CommaText = 1008;
constexpr std::uint16_t TabText = 1009;
constexpr std::uint16_t QuoteText = 1010;
constexpr std::size_t NameTextRoom = 254;
constexpr std::size_t ShortTextRoom = 15;
constexpr std::uint32_t ModuleWideTexts = 4;

// The bytes a C string literal as the generator writes it stands for:
// backslash escapes of one character or of up to three octal digits.
std::string decodeCStringLiteral(const std::string &literal) {
  FUZZ_REQUIRE(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"');
  std::string bytes;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    const char c = literal[i];
    FUZZ_REQUIRE(c != '"' && c != '?');
    if (c != '\\') {
      bytes += c;
      continue;
    }
    ++i;
    if (literal[i] >= '0' && literal[i] <= '7') {
      int value = 0;
      for (int digits = 0; digits < 3 && literal[i] >= '0' && literal[i] <= '7'; ++digits, ++i) {
        value = value * 8 + (literal[i] - '0');
      }
      --i;
      bytes += static_cast<char>(value);
    } else {
      bytes += literal[i];
    }
  }
  return bytes;
}

std::string textOf(const resgen::ResourceFile &file, std::uint16_t number, std::size_t room) {
  const auto found = file.strings.find(number);
  return found == file.strings.end() ? std::string() : found->second.substr(0, room);
}

// One record of the text-and-other report through a new instance of the format.
std::string exportLine(std::uint32_t formatId) {
  ByteReader bytes(TextAndOtherReport, sizeof TextAndOtherReport);
  const FuzzReport report(bytes);
  FuzzJobHost host(report);
  const CommaTabOptionBlock commaTab = {sizeof commaTab, 0, 0};
  // Separator ";" and quote "'", as a kept block holds them.
  const unsigned char charSep[] = {0x09, 0x80, 0, 0, 0, 0, '\'', ';', 0};
  const void *options = formatId == RPX_FORMAT_CHR ? static_cast<const void *>(charSep)
                                                   : static_cast<const void *>(&commaTab);
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  FUZZ_REQUIRE(RPXINITEXPORTFORMAT(0, report.report(), formatId, options, &instance, &fileTypes) ==
               StatusOk);
  for (int step = 0; step < 3; ++step) {
    host.beginEntry();
    const std::uint16_t status = step == 0   ? RPXSTARTJOB(instance, host.services())
                                 : step == 1 ? RPXPROCESSRECORD(instance, 0, 0)
                                             : RPXENDJOB(instance);
    host.endEntry(status);
    FUZZ_REQUIRE(status == StatusOk);
  }
  RPXTERMEXPORTFORMAT(instance, 0);
  return host.output();
}

void checkThePlugInServes(const resgen::ResourceFile &file) {
  std::vector<ResourceString> strings;
  for (const auto &[number, text] : file.strings) strings.push_back({number, text.c_str()});
  const ResourceTable table = {static_cast<std::uint16_t>(strings.size()), strings.data(), 0,
                               nullptr};
  bool complete = true;
  for (std::uint16_t number : RequiredTexts)
    complete = complete && !textOf(file, number, 1).empty();
  const std::uint32_t before = platform::heapLiveBlocks();

  platform::setOwnModule(boundary::boundaryState.loaded.ownInstance, &table);
  const std::uint16_t status = RPXINITIALIZE(0);
  FUZZ_REQUIRE(status == (complete ? StatusOk : StatusTextMissing));
  if (status == StatusOk) {
    const FormatCatalogue *catalogue = RPXGETEXPORTFORMATS();
    for (std::uint16_t i = 0; i < catalogue->count; ++i) {
      FUZZ_REQUIRE(catalogue->entries[i]->displayName ==
                   textOf(file, static_cast<std::uint16_t>(FirstFormatNameText + i), NameTextRoom));
    }

    const std::string lineStart = textOf(file, LineStartText, ShortTextRoom);
    const std::string quote = textOf(file, QuoteText, ShortTextRoom);
    const auto line = [&](const std::string &quoteText, const std::string &separator) {
      return lineStart + quoteText + "a" + quoteText + separator + "b\r\n";
    };
    FUZZ_REQUIRE(exportLine(RPX_FORMAT_CSV) == line(quote, textOf(file, CommaText, ShortTextRoom)));
    FUZZ_REQUIRE(exportLine(RPX_FORMAT_TSV) == line(quote, textOf(file, TabText, ShortTextRoom)));
    FUZZ_REQUIRE(exportLine(RPX_FORMAT_CHR) == line("'", ";"));
  }
  FUZZ_REQUIRE(RPXTERMINATE() == StatusOk);
  platform::setOwnModule(boundary::boundaryState.loaded.ownInstance, &sepfmtOwnResources);
  FUZZ_REQUIRE(platform::heapLiveBlocks() == (status == StatusOk ? ModuleWideTexts : before));
}

}  // namespace
}  // namespace sepfmt::fuzz

using namespace sepfmt::fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // No profile: no language module is looked for beyond the neutral one.
  setenv("SEPFMT_PROFILE", "/nonexistent/sepfmt-fuzz/win.ini", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char *>(data), size));
  sepfmt::resgen::ResourceFile file;
  try {
    file = sepfmt::resgen::parseResourceFile(input, "fuzzed.txt");
  } catch (const sepfmt::resgen::ResourceFileError &) {
    return 0;  // refused, with the file's line in the message
  }

  std::ostringstream source;
  sepfmt::resgen::CSourceOptions options;
  options.tableSymbol = "SepfmtResourceTable";
  options.exported = true;
  options.versionAnswer = sepfmt::resgen::VersionAnswer::Accepted;
  options.inputName = "fuzzed.txt";
  sepfmt::resgen::writeCSource(source, file, options);
  for (const auto &entry : file.strings) {
    FUZZ_REQUIRE(entry.second.find('\0') == std::string::npos);
    FUZZ_REQUIRE(decodeCStringLiteral(sepfmt::resgen::cStringLiteral(entry.second)) ==
                 entry.second);
  }
  for (const auto &entry : file.dialogTexts) {
    FUZZ_REQUIRE(decodeCStringLiteral(sepfmt::resgen::cStringLiteral(entry.second)) ==
                 entry.second);
  }
  checkThePlugInServes(file);
  return 0;
}
