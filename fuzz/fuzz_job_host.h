// The host side of a fuzzed job: a JobServices that answers from a
// FuzzReport, fails or short-writes at the calls the fuzz bytes choose, and
// checks what the plug-in promises a host on every callback and at the end
// of every entry point:
//   - callbacks come only inside an entry point, with the record's context,
//     for sections and fields of the host's own report, and every
//     beginSection is matched by one endSection before the entry returns;
//   - fields are fetched the way their kind and the instance's two format
//     options say, formatValue gets reserved 0, a value it handed out and a
//     format record of the right kind, and every write is below 65,536 bytes;
//   - after the first failure (a callback's status, a short write, a refused
//     heap request) only endSection follows, and the entry point returns that
//     failure's status: the callback's unchanged, 3 or 2. A host that asks
//     for joined writes may then get one writeOutput more, the hand-over of
//     the bytes joined before the failure, whose own failure changes nothing.
// A budget of calls bounds the work of one input: past it every callback
// that has a result answers BudgetStatus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "byte_reader.h"
#include "fuzz_report.h"
#include "host/core/job_services_adapter.h"
#include "sepfmt/rpx.h"

namespace sepfmt::fuzz {

enum class HostCallback : std::uint8_t {
  BeginSection,
  EndSection,
  GetReportText,
  GetFieldValue,
  FormatValue,
  GetCellList,
  WriteOutput,
  Count
};

class FuzzJobHost {
 public:
  static constexpr std::uint16_t BudgetStatus = 0x7B00;
  static constexpr std::uint32_t CallBudget = 20000;

  explicit FuzzJobHost(const FuzzReport &report);
  FuzzJobHost(const FuzzJobHost &) = delete;
  FuzzJobHost &operator=(const FuzzJobHost &) = delete;

  // Up to three faults: a status at the nth call of a callback, a written
  // count off by some bytes at the nth write, or a null answer.
  void readFaults(ByteReader &in);
  // Asks for joined writes (RPX_JOB_JOINED_WRITES) instead of pieces.
  void askForJoinedWrites();
  // Nulls the callbacks the byte's bits name.
  void dropCallbacks(std::uint8_t mask);
  // The instance's options, which decide how a field is fetched.
  void expectOptions(std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats);
  // Called with every format record formatValue receives, before it answers.
  using SpecObserver = std::function<void(const FieldItem *field, const void *spec)>;
  void observeSpecs(SpecObserver observer) { specObserver_ = std::move(observer); }
  // The module heap request (counted as heapRequestCount does) that fails; 0: none.
  void expectHeapFailureAt(std::uint32_t request) { heapFailureAt_ = request; }

  const JobServices *services() const { return &services_; }

  // Around every entry point that may call back: checks its result.
  void beginEntry();
  void endEntry(std::uint16_t result);

  const std::string &output() const { return output_; }

 private:
  enum class FaultKind : std::uint8_t { Status, WrittenOffset, NullAnswer };
  struct Fault {
    HostCallback callback;
    std::uint32_t nth;
    FaultKind kind;
    std::uint16_t status;
    int delta;
  };
  enum class Failure : std::uint8_t { None, Status, ShortWrite, Heap };

  // The callbacks of the record (JobServicesAdapter). An exception in one
  // is a fault of the harness: noexcept ends the run at once.
  friend struct host::JobServicesAdapter;
  std::uint16_t beginSection(const SectionInfo *section, std::uint16_t atBoundary) noexcept;
  std::uint16_t endSection() noexcept;
  std::uint16_t getReportText(const FieldItem *field, const FormattedText **textOut,
                              std::uint16_t *extraOut) noexcept;
  std::uint16_t getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                              std::uint16_t *extraOut) noexcept;
  std::uint16_t formatValue(const FieldItem *field, const void *spec, std::uint16_t reserved,
                            std::uintptr_t value, const FormattedText **textOut) noexcept;
  std::uint16_t getCellList(const CellList **listOut) noexcept;
  std::uint16_t writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                            const void *data) noexcept;

  // Counts the call, checks that it may come now and returns its fault.
  const Fault *enter(HostCallback callback);
  // The callback answers a failure: nothing but endSection may follow (and
  // in joined writes the hand-over).
  std::uint16_t fail(Failure failure, std::uint16_t status, HostCallback callback);
  bool heapFailedInEntry() const;
  bool joinedWrites() const { return services_.capabilities == RPX_JOB_JOINED_WRITES; }
  bool fetchedAsInReport(const FieldItem *field) const;

  const FuzzReport &report_;
  JobServices services_{};
  Fault faults_[3] = {};
  std::size_t faultCount_ = 0;
  std::uint16_t sameNumberFormats_ = 0;
  std::uint16_t sameDateFormats_ = 0;
  std::uint32_t heapFailureAt_ = 0;
  SpecObserver specObserver_;

  std::uint32_t counts_[static_cast<std::size_t>(HostCallback::Count)] = {};
  std::uint32_t totalCalls_ = 0;
  std::size_t cellListCalls_ = 0;
  bool inEntry_ = false;
  int openSections_ = 0;
  std::uint32_t entryHeapRequests_ = 0;
  Failure failure_ = Failure::None;
  std::uint16_t failureStatus_ = 0;
  bool writeFailed_ = false;              // the failure was a write's
  bool handingOverAfterFailure_ = false;  // joined writes: the write after a failure came
  std::string output_;
};

}  // namespace sepfmt::fuzz
