/*
 * Plays the host towards the plug-in and judges its behaviour while answering. Every callback
 * starts in enter(), which checks that the call may come now, counts it and looks up a planned
 * fault; the callback then checks its arguments and answers from the report, or goes through
 * fail(). The first failure recorded there is kept until endEntry() compares it with the entry
 * point's result. Faults and options are to be set before the job runs, and each entry point has
 * to be bracketed by beginEntry() and endEntry(), because enter() refuses a call outside such a
 * pair.
 */
#include "fuzz_job_host.h"

#include <algorithm>

#include "fuzz_check.h"
#include "platform/heap.h"

namespace sepfmt::fuzz {
namespace {

// The written count goes back through a 16-bit integer, so a longer write could not be
// acknowledged in full.
constexpr std::uint32_t MaxWriteLength = 0xFFFF;
constexpr std::uint16_t AnyHostStatus = 9;

bool isNumericKind(std::uint16_t kind) {
  return kind <= RPX_KIND_NUMBER_LAST;
}

// The plug-in asks about a field only after it found the field's members.
void requireSoundField(const FieldItem *field) {
  FUZZ_REQUIRE(field->auxData != nullptr && field->formatSpec != nullptr &&
               field->valueInfo != nullptr);
  FUZZ_REQUIRE(field->skip == 0);
}

// Relies on a format record starting with its 16-bit size; formatValue tells a number record from
// a date record by it.
std::uint16_t sizeWordOf(const void *record) {
  return *static_cast<const std::uint16_t *>(record);
}

}  // namespace

// Only a reference to the report is kept, so the report must outlive this host.
FuzzJobHost::FuzzJobHost(const FuzzReport &report) : report_(report) {
  host::JobServicesAdapter::fill(services_, *this, 0);
}

void FuzzJobHost::readFaults(ByteReader &in) {
  // Yields 0 to 3, which is exactly what faults_ has room for.
  faultCount_ = in.below(4);
  for (std::size_t i = 0; i < faultCount_; ++i) {
    Fault &fault = faults_[i];
    fault.callback =
        static_cast<HostCallback>(in.below(static_cast<std::uint32_t>(HostCallback::Count)));
    // Gives 1 to 256. enter() increments its counter before comparing, so the first call is number
    // 1 and a 0 here would never match.
    fault.nth = 1 + in.u8();
    fault.kind = static_cast<FaultKind>(in.below(3));
    fault.status = in.u16();
    // A status fault that answered StatusOk would be recorded as a failure the plug-in could not
    // notice, so a drawn StatusOk is replaced.
    if (fault.status == StatusOk) fault.status = AnyHostStatus;
    // The byte is read as signed: 0xFE becomes -2, a count two bytes short. An offset of zero
    // would change nothing, hence -1 instead.
    fault.delta = static_cast<std::int8_t>(in.u8());
    if (fault.delta == 0) fault.delta = -1;
  }
}

void FuzzJobHost::askForJoinedWrites() {
  services_.capabilities = RPX_JOB_JOINED_WRITES;
}

void FuzzJobHost::dropCallbacks(std::uint8_t mask) {
  if ((mask & 0x01) != 0) services_.beginSection = nullptr;
  if ((mask & 0x02) != 0) services_.endSection = nullptr;
  if ((mask & 0x04) != 0) services_.getReportText = nullptr;
  if ((mask & 0x08) != 0) services_.getFieldValue = nullptr;
  if ((mask & 0x10) != 0) services_.formatValue = nullptr;
  if ((mask & 0x20) != 0) services_.getCellList = nullptr;
  if ((mask & 0x40) != 0) services_.writeOutput = nullptr;
}

void FuzzJobHost::expectOptions(std::uint16_t sameNumberFormats, std::uint16_t sameDateFormats) {
  sameNumberFormats_ = sameNumberFormats;
  sameDateFormats_ = sameDateFormats;
}

// Resets only what belongs to one entry point. The call counters, the budget, the cell list
// position and the output run on, so a fault's nth call is counted over the host's whole life.
void FuzzJobHost::beginEntry() {
  FUZZ_REQUIRE(!inEntry_);
  inEntry_ = true;
  openSections_ = 0;
  failure_ = Failure::None;
  failureStatus_ = 0;
  handingOverAfterFailure_ = false;
  writeFailed_ = false;
  entryHeapRequests_ = platform::heapRequestCount();
}

// True when the failing request lies between the count at entry and the count now. With
// heapFailureAt_ 12 and 10 requests at entry, it turns true once the count reaches 12; an entry
// starting at 12 no longer sees it.
bool FuzzJobHost::heapFailedInEntry() const {
  return heapFailureAt_ != 0 && entryHeapRequests_ < heapFailureAt_ &&
         platform::heapRequestCount() >= heapFailureAt_;
}

void FuzzJobHost::endEntry(std::uint16_t result) {
  FUZZ_REQUIRE(inEntry_);
  inEntry_ = false;
  FUZZ_REQUIRE(openSections_ == 0);
  // A refused heap request reaches no callback, so it is picked up here, and only if no callback
  // failure was recorded before it.
  if (failure_ == Failure::None && heapFailedInEntry()) failure_ = Failure::Heap;
  // Without a failure of the host or the heap only inconsistent records
  // (5) or a text too long for one write (3) end a job's step.
  const bool ownFailure =
      result == StatusNullPointer || (result == StatusShortWrite && report_.hasOverlongText());
  // In joined writes the hand-over of what was joined follows such a failure
  // too, and may fail in its turn.
  const bool ownFailureBeforeHandOver = joinedWrites() && writeFailed_ && ownFailure;
  // Example for joined writes: an overlong text makes the plug-in settle on StatusShortWrite, then
  // the hand-over fails with status 9. failure_ holds the 9, yet the earlier result is accepted
  // too.
  switch (failure_) {
    case Failure::Status:
      FUZZ_REQUIRE(result == failureStatus_ || ownFailureBeforeHandOver);
      break;
    case Failure::ShortWrite:
      FUZZ_REQUIRE(result == StatusShortWrite || ownFailureBeforeHandOver);
      break;
    case Failure::Heap:
      FUZZ_REQUIRE(result == StatusNoMemory);
      break;
    case Failure::None:
      FUZZ_REQUIRE(result == StatusOk || ownFailure);
      break;
  }
}

const FuzzJobHost::Fault *FuzzJobHost::enter(HostCallback callback) {
  FUZZ_REQUIRE(inEntry_);
  // The hand-over after a failure is the entry point's last call.
  FUZZ_REQUIRE(!handingOverAfterFailure_);
  // After a failure the plug-in only closes the sections it announced; in
  // joined writes it then hands over once what it joined before the
  // failure, unless the failure was a write's, which took the buffer along.
  if (callback != HostCallback::EndSection && (failure_ != Failure::None || heapFailedInEntry())) {
    // This also limits the hand-over to one: once the flag below is set, the check at the top
    // rejects any further call, endSection included.
    FUZZ_REQUIRE(joinedWrites() && callback == HostCallback::WriteOutput && !writeFailed_);
    handingOverAfterFailure_ = true;
  }
  ++totalCalls_;
  const std::uint32_t number = ++counts_[static_cast<std::size_t>(callback)];
  // If two faults name the same call, the one read first wins.
  for (std::size_t i = 0; i < faultCount_; ++i) {
    if (faults_[i].callback == callback && faults_[i].nth == number) return &faults_[i];
  }
  return nullptr;
}

// The status is returned to the plug-in even when it is not recorded. After a refused heap request
// failure_ stays None here, so endEntry() can still settle on Heap.
std::uint16_t FuzzJobHost::fail(Failure failure, std::uint16_t status, HostCallback callback) {
  // A failing hand-over after a failure leaves the first failure the result.
  if (failure_ == Failure::None && !heapFailedInEntry()) {
    failure_ = failure;
    failureStatus_ = status;
    writeFailed_ = callback == HostCallback::WriteOutput;
  }
  return status;
}

// Decides which callback may fetch a field: getReportText requires true, getFieldValue requires
// false. Kinds that are neither numeric nor date have no option and are always taken as the report
// shows them.
bool FuzzJobHost::fetchedAsInReport(const FieldItem *field) const {
  const std::uint16_t kind = field->valueInfo->kind;
  if (isNumericKind(kind)) return sameNumberFormats_ != 0;
  if (kind == RPX_KIND_DATE) return sameDateFormats_ != 0;
  return true;
}

std::uint16_t FuzzJobHost::beginSection(const SectionInfo *section, std::uint16_t) noexcept {
  const Fault *fault = enter(HostCallback::BeginSection);
  FUZZ_REQUIRE(report_.knowsSection(section));
  ++openSections_;
  // The result is ignored by the plug-in.
  return fault != nullptr ? fault->status : StatusOk;
}

std::uint16_t FuzzJobHost::endSection() noexcept {
  const Fault *fault = enter(HostCallback::EndSection);
  FUZZ_REQUIRE(openSections_ > 0);
  --openSections_;
  // No fail() here: a fault's status is handed over, but the entry point is still expected to end
  // as if the section had closed normally.
  return fault != nullptr ? fault->status : StatusOk;
}

std::uint16_t FuzzJobHost::getReportText(const FieldItem *field, const FormattedText **textOut,
                                         std::uint16_t *extraOut) noexcept {
  const Fault *fault = enter(HostCallback::GetReportText);
  FUZZ_REQUIRE(report_.knowsField(field));
  requireSoundField(field);
  FUZZ_REQUIRE(fetchedAsInReport(field));
  FUZZ_REQUIRE(textOut != nullptr && extraOut != nullptr);
  // Tested before the fault, so past the budget the answer is BudgetStatus whatever was planned
  // for this call.
  if (totalCalls_ > CallBudget)
    return fail(Failure::Status, BudgetStatus, HostCallback::GetReportText);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    return fail(Failure::Status, fault->status, HostCallback::GetReportText);
  }
  const bool nullAnswer = fault != nullptr && fault->kind == FaultKind::NullAnswer;
  *textOut = nullAnswer ? nullptr : report_.reportTextOf(field);
  // A null answer still reports StatusOk and records no failure; endEntry() then accepts either
  // StatusOk or StatusNullPointer.
  return StatusOk;
}

std::uint16_t FuzzJobHost::getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                                         std::uint16_t *extraOut) noexcept {
  const Fault *fault = enter(HostCallback::GetFieldValue);
  FUZZ_REQUIRE(report_.knowsField(field));
  requireSoundField(field);
  FUZZ_REQUIRE(!fetchedAsInReport(field));
  FUZZ_REQUIRE(valueOut != nullptr && extraOut != nullptr);
  if (totalCalls_ > CallBudget)
    return fail(Failure::Status, BudgetStatus, HostCallback::GetFieldValue);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    return fail(Failure::Status, fault->status, HostCallback::GetFieldValue);
  }
  *valueOut = report_.valueOf(field);
  // Only a status fault acts here; a null answer or a written offset drawn for this callback
  // leaves the value as it is.
  return StatusOk;
}

std::uint16_t FuzzJobHost::formatValue(const FieldItem *field, const void *spec,
                                       std::uint16_t reserved, std::uintptr_t value,
                                       const FormattedText **textOut) noexcept {
  const Fault *fault = enter(HostCallback::FormatValue);
  FUZZ_REQUIRE(report_.knowsField(field));
  requireSoundField(field);
  FUZZ_REQUIRE(reserved == 0);
  FUZZ_REQUIRE(report_.knowsValue(value));
  FUZZ_REQUIRE(spec != nullptr && textOut != nullptr);
  const std::uint16_t kind = field->valueInfo->kind;
  // Identity of the pointer, not the record's content, separates the two paths.
  if (spec != field->formatSpec) {
    // The field path: the plug-in's own record for the field's kind.
    FUZZ_REQUIRE(value == report_.valueOf(field));
    if (sizeWordOf(spec) == sizeof(NumberFormatSpec)) {
      FUZZ_REQUIRE(isNumericKind(kind) && sameNumberFormats_ == 0);
      const auto *number = static_cast<const NumberFormatSpec *>(spec);
      FUZZ_REQUIRE(number->currencySymbol != nullptr);
      // Numeric kinds below RPX_KIND_DECIMAL must be requested without decimal places or rounding.
      if (kind < RPX_KIND_DECIMAL) {
        FUZZ_REQUIRE(number->decimalPlaces == 0 && number->roundingCode == 0);
      }
    } else {
      FUZZ_REQUIRE(sizeWordOf(spec) == sizeof(DateFormatSpec));
      FUZZ_REQUIRE(kind == RPX_KIND_DATE && sameDateFormats_ == 0);
      const auto *date = static_cast<const DateFormatSpec *>(spec);
      FUZZ_REQUIRE(date->firstSeparator != nullptr &&
                   date->firstSeparator == date->secondSeparator);
    }
  } else {
    FUZZ_REQUIRE(report_.report()->mode == GridMode);
  }
  // Runs ahead of the budget and fault answers, so the observer also sees records whose formatting
  // then fails.
  if (specObserver_) specObserver_(field, spec);
  if (totalCalls_ > CallBudget)
    return fail(Failure::Status, BudgetStatus, HostCallback::FormatValue);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    return fail(Failure::Status, fault->status, HostCallback::FormatValue);
  }
  const bool nullAnswer = fault != nullptr && fault->kind == FaultKind::NullAnswer;
  *textOut = nullAnswer ? nullptr : report_.formattedTextOf(value);
  return StatusOk;
}

std::uint16_t FuzzJobHost::getCellList(const CellList **listOut) noexcept {
  const Fault *fault = enter(HostCallback::GetCellList);
  FUZZ_REQUIRE(report_.report()->mode == GridMode);
  FUZZ_REQUIRE(listOut != nullptr);
  if (totalCalls_ > CallBudget)
    return fail(Failure::Status, BudgetStatus, HostCallback::GetCellList);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    return fail(Failure::Status, fault->status, HostCallback::GetCellList);
  }
  const bool nullAnswer = fault != nullptr && fault->kind == FaultKind::NullAnswer;
  *listOut = nullAnswer ? nullptr : report_.cellListFor(cellListCalls_);
  // Reached only when the call was answered: a status failure does not use up a list, a null
  // answer does.
  ++cellListCalls_;
  return StatusOk;
}

std::uint16_t FuzzJobHost::writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                                       const void *data) noexcept {
  const Fault *fault = enter(HostCallback::WriteOutput);
  FUZZ_REQUIRE(length <= MaxWriteLength);
  FUZZ_REQUIRE(writtenOut != nullptr);
  FUZZ_REQUIRE(data != nullptr || length == 0);
  if (totalCalls_ > CallBudget)
    return fail(Failure::Status, BudgetStatus, HostCallback::WriteOutput);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    return fail(Failure::Status, fault->status, HostCallback::WriteOutput);
  }
  std::uint32_t written = length;
  if (fault != nullptr && fault->kind == FaultKind::WrittenOffset) {
    // Computed in a wider signed type so that a negative sum can be clamped: length 1 with delta
    // -4 gives 0, not a huge unsigned count.
    const long long reported = static_cast<long long>(length) + fault->delta;
    written = static_cast<std::uint32_t>(std::clamp(reported, 0LL, 0xFFFFLL));
  }
  *writtenOut = static_cast<std::uint16_t>(written);
  // Keeps what the host claims to have taken, but never more than was passed: for length 5, a
  // count of 3 stores 3 bytes and a count of 8 stores 5.
  output_.append(static_cast<const char *>(data), std::min(length, written));
  // Compares after clamping, so an empty write with delta -1 still counts as complete. The
  // callback itself answers StatusOk; the plug-in has to notice the short write from the count.
  if (written != length) return fail(Failure::ShortWrite, StatusOk, HostCallback::WriteOutput);
  return StatusOk;
}

}  // namespace sepfmt::fuzz
