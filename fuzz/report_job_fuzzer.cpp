// Whole jobs over report trees from the fuzz bytes: any counts, null members
// and entries, value kinds, modes, group levels and groupsEnded values, with
// host callbacks that fail, answer null or write short at chosen calls, and
// one module heap request refused; piece by piece or in joined writes.
// FuzzJobHost checks every callback and every entry point's result; at the
// end nothing may be left on the heap.
//
// Bytes: format choice, the two format options, separator, quote character,
// then the report (FuzzReport), the host's faults (FuzzJobHost), a control
// byte (no job services, dropped callbacks, a second job, going on after a
// failure, joined writes), the refused heap request, the option extension
// bits, and the records with their groupsEnded and closingFlag words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "fuzz_job_host.h"
#include "fuzz_report.h"
#include "heap_fault.h"
#include "platform/heap.h"
#include "sepfmt/rpx.h"
#include "sepfmt/rpx_options.h"

namespace sepfmt::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t FormatIds[] = {RPX_FORMAT_CSV, RPX_FORMAT_TSV, RPX_FORMAT_CHR, 7};
constexpr std::uint8_t HeapFaultRange = 32;
constexpr std::uint32_t MaxRecords = 8;
// Control bits.
constexpr std::uint8_t NoJobServices = 0x01;
constexpr std::uint8_t DropCallbacks = 0x02;
constexpr std::uint8_t SecondJob = 0x04;
constexpr std::uint8_t GoOnAfterFailure = 0x08;
constexpr std::uint8_t JoinedWrites = 0x10;
// Options byte: the extension bits, and a quote of two characters.
constexpr std::uint8_t ExtensionBits =
    RPX_OPTION_STANDARD_QUOTING | RPX_OPTION_FORMULA_GUARD | RPX_OPTION_LF_LINE_ENDS;
constexpr std::uint8_t DoubleQuote = 0x08;

// The quote text of an extended character-separated block.
std::string quoteTextOf(std::uint8_t quoteChar, std::uint8_t extensionByte) {
  if (quoteChar == 0) return "";
  return std::string((extensionByte & DoubleQuote) != 0 ? 2 : 1, static_cast<char>(quoteChar));
}

// Whether the instance is refused: standard quoting with a character-
// separated dialect that no reader could take back.
bool refusedDialect(std::uint32_t formatId, const std::string &separator, std::uint8_t quoteChar,
                    std::uint8_t extensionByte) {
  if (formatId == RPX_FORMAT_CSV || formatId == RPX_FORMAT_TSV) return false;
  if ((extensionByte & RPX_OPTION_STANDARD_QUOTING) == 0) return false;
  const std::string kept = std::string(separator.c_str()).substr(0, RPX_SEPARATOR_MAX);
  const std::string quote = quoteTextOf(quoteChar, extensionByte);
  return rpx_dialect_clash(kept.c_str(), quote.c_str()) != RPX_DIALECT_READABLE;
}

// The block a host keeps: the plain one, or with extension bits (and, for
// the character-separated format, the quote twice over) the extended one.
Bytes optionsBlock(std::uint32_t formatId, std::uint16_t sameNumber, std::uint16_t sameDate,
                   const std::string &separator, std::uint8_t quoteChar,
                   std::uint8_t extensionByte) {
  auto put = [](Bytes &bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  };
  const std::uint16_t extensions = extensionByte & ExtensionBits;
  Bytes block;
  if (formatId == RPX_FORMAT_CSV || formatId == RPX_FORMAT_TSV) {
    put(block, extensions != 0 ? sizeof(CommaTabExtendedOptionBlock) : sizeof(CommaTabOptionBlock));
    put(block, sameNumber);
    put(block, sameDate);
    if (extensions != 0) put(block, extensions);
    return block;
  }
  const std::string text(separator.c_str());
  put(block, static_cast<std::uint16_t>((text.size() + RPX_CHARSEP_BLOCK_FIXED) | PackedFlag));
  put(block, sameNumber);
  put(block, sameDate);
  block.push_back(quoteChar);
  block.insert(block.end(), text.begin(), text.end());
  block.push_back(0);
  if (extensions == 0) return block;
  const std::size_t quoteLength = quoteTextOf(quoteChar, extensionByte).size();
  put(block, extensions);
  block.push_back(static_cast<std::uint8_t>(quoteLength));
  block.insert(block.end(), quoteLength, quoteChar);
  const auto size = static_cast<std::uint16_t>(block.size() | PackedFlag);
  block[0] = static_cast<std::uint8_t>(size);
  block[1] = static_cast<std::uint8_t>(size >> 8);
  return block;
}

// One entry point call, checked by the host.
template <typename Call>
std::uint16_t checked(FuzzJobHost &host, const char *name, Call call) {
  host.beginEntry();
  const std::uint16_t status = call();
  host.endEntry(status);
  if (showingRuns()) std::fprintf(stderr, "%s: %u\n", name, status);
  return status;
}

}  // namespace
}  // namespace sepfmt::fuzz

using namespace sepfmt::fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // No profile: the regional settings are the defaults.
  setenv("SEPFMT_PROFILE", "/nonexistent/sepfmt-fuzz/win.ini", 1);
  FUZZ_REQUIRE(RPXINITIALIZE(0) == StatusOk);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint32_t formatId = FormatIds[in.below(4)];
  const auto sameNumber = static_cast<std::uint16_t>(in.below(3));
  const auto sameDate = static_cast<std::uint16_t>(in.below(3));
  const std::string separator = in.bytes(in.below(20));
  const std::uint8_t quoteChar = in.u8();
  const FuzzReport report(in);
  FuzzJobHost host(report);
  host.readFaults(in);
  const std::uint8_t control = in.u8();
  if ((control & JoinedWrites) != 0) host.askForJoinedWrites();
  if ((control & DropCallbacks) != 0) host.dropCallbacks(in.u8());
  const std::uint8_t heapByte = in.u8();
  const std::uint8_t extensionByte = in.u8();

  const std::uint32_t before = sepfmt::platform::heapLiveBlocks();
  const Bytes block =
      optionsBlock(formatId, sameNumber, sameDate, separator, quoteChar, extensionByte);
  RpxInstance *instance = nullptr;
  const FileTypeList *fileTypes = nullptr;
  const std::uint16_t created =
      RPXINITEXPORTFORMAT(0, report.report(), formatId, block.data(), &instance, &fileTypes);
  if (refusedDialect(formatId, separator, quoteChar, extensionByte)) {
    FUZZ_REQUIRE(created == StatusNullPointer && instance == nullptr);
    FUZZ_REQUIRE(sepfmt::platform::heapLiveBlocks() == before);
    return 0;
  }
  FUZZ_REQUIRE(created == StatusOk);
  host.expectOptions(sameNumber, sameDate);

  HeapFault heap;
  heap.arm(heapByte < HeapFaultRange ? heapByte : 0);
  host.expectHeapFailureAt(heap.failingRequest());
  const JobServices *services = (control & NoJobServices) != 0 ? nullptr : host.services();
  const bool goOn = (control & GoOnAfterFailure) != 0;
  const int jobs = (control & SecondJob) != 0 ? 2 : 1;
  const std::uint32_t records = in.below(MaxRecords + 1);
  const std::uint16_t groupCount = report.report()->groupCount;

  for (int job = 0; job < jobs; ++job) {
    std::uint16_t status = checked(host, "start", [&] { return RPXSTARTJOB(instance, services); });
    for (std::uint32_t record = 0; record < records && (status == StatusOk || goOn); ++record) {
      const std::uint8_t ends = in.u8();
      const std::uint16_t groupsEnded =
          ends < 200 ? static_cast<std::uint16_t>(ends % (groupCount + 2u)) : in.u16();
      const std::uint16_t closingFlag = in.u8();
      status = checked(host, "record",
                       [&] { return RPXPROCESSRECORD(instance, groupsEnded, closingFlag); });
    }
    if (status == StatusOk || goOn) checked(host, "end", [&] { return RPXENDJOB(instance); });
  }

  if (showingRuns()) std::fprintf(stderr, "output: [%s]\n", host.output().c_str());
  heap.disarm();
  FUZZ_REQUIRE(RPXTERMEXPORTFORMAT(instance, 0) == StatusOk);
  FUZZ_REQUIRE(sepfmt::platform::heapLiveBlocks() == before);
  return 0;
}
