/*
 * Plays the host's side of a job: it answers the plug-in's callbacks from a report and keeps a log
 * of them for tests to inspect. Each callback first calls countCall, which advances that
 * callback's counter and looks up a planned fault, then logCall, which opens the log entry that
 * the rest of the callback fills in. The arguments are logged before a fault or an unknown
 * reference can end the call, so refused calls appear in the log too. Faults, counters, log and
 * output are shared state: clear() resets all of them but the faults.
 */
#include "tests/recording_host/recording_job_services.h"

#include <algorithm>

namespace sepfmt::host {

const char *callbackName(Callback callback) {
  switch (callback) {
    case Callback::BeginSection:
      return "beginSection";
    case Callback::EndSection:
      return "endSection";
    case Callback::GetReportText:
      return "getReportText";
    case Callback::GetFieldValue:
      return "getFieldValue";
    case Callback::FormatValue:
      return "formatValue";
    case Callback::GetCellList:
      return "getCellList";
    case Callback::WriteOutput:
      return "writeOutput";
  }
  // Reached only with a value outside the enumeration, since the switch returns for every
  // enumerator. Without a default case, compilers can warn when a new enumerator has no name here.
  return "?";
}

// The report is held by reference and read during the callbacks, so it must outlive the recorder.
RecordingJobServices::RecordingJobServices(const ReportBuilder &report) : report_(report) {
  JobServicesAdapter::fill(services_, *this, 0);
}

void RecordingJobServices::failCall(Callback callback, std::uint32_t nth, std::uint16_t status) {
  faults_.push_back({callback, nth, FaultKind::Status, status, 0});
}

void RecordingJobServices::offsetWritten(std::uint32_t nth, int delta) {
  faults_.push_back({Callback::WriteOutput, nth, FaultKind::WrittenOffset, 0, delta});
}

void RecordingJobServices::answerNull(Callback callback, std::uint32_t nth) {
  faults_.push_back({callback, nth, FaultKind::NullAnswer, 0, 0});
}

// Faults survive and match against the restarted counters: after failCall(Callback::WriteOutput,
// 3, 9), the third write fails, and after clear() the third write fails again.
void RecordingJobServices::clear() {
  calls_.clear();
  output_.clear();
  std::fill(std::begin(counts_), std::end(counts_), 0);
}

// Returns copies, which stay usable after clear(). Their section, field, spec and answer pointers
// still refer to objects that the recorder does not own.
std::vector<HostCall> RecordingJobServices::callsOf(Callback callback) const {
  std::vector<HostCall> selected;
  for (const HostCall &call : calls_) {
    if (call.callback == callback) selected.push_back(call);
  }
  return selected;
}

// The enumerator's value is the index, so CallbackCount must grow with the enumeration:
// BeginSection uses slot 0 and WriteOutput slot 6 of 7.
std::uint32_t RecordingJobServices::callCount(Callback callback) const {
  return counts_[static_cast<std::size_t>(callback)];
}

// Includes writes that were refused or cut short, so the joined pieces can be longer than
// output().
std::vector<std::string> RecordingJobServices::writes() const {
  std::vector<std::string> pieces;
  for (const HostCall &call : calls_) {
    if (call.callback == Callback::WriteOutput) pieces.push_back(call.data);
  }
  return pieces;
}

const RecordingJobServices::Fault *RecordingJobServices::countCall(Callback callback) {
  // Incremented before use, so the first call has number 1, as nth expects.
  const std::uint32_t number = ++counts_[static_cast<std::size_t>(callback)];
  // The first match in the order of adding wins, so a call gets at most one fault: a failCall set
  // before an offsetWritten for the same write hides the offset.
  for (const Fault &fault : faults_) {
    if (fault.callback == callback && fault.nth == number) return &fault;
  }
  return nullptr;
}

// The reference points into calls_ and is good only until the next call is logged or the log is
// cleared.
HostCall &RecordingJobServices::logCall(Callback callback) {
  HostCall &call = calls_.emplace_back();
  call.callback = callback;
  return call;
}

std::uint16_t RecordingJobServices::beginSection(const SectionInfo *section,
                                                 std::uint16_t atBoundary) {
  const Fault *fault = countCall(Callback::BeginSection);
  HostCall &call = logCall(Callback::BeginSection);
  call.section = section;
  call.atBoundary = atBoundary;
  // Only a Status fault matters here; a NullAnswer fault set for this callback leaves the answer
  // at 0.
  call.status = fault != nullptr && fault->kind == FaultKind::Status ? fault->status : 0;
  return call.status;
}

std::uint16_t RecordingJobServices::endSection() {
  const Fault *fault = countCall(Callback::EndSection);
  HostCall &call = logCall(Callback::EndSection);
  call.status = fault != nullptr && fault->kind == FaultKind::Status ? fault->status : 0;
  return call.status;
}

// The start of a field's callback: the field logged, the extra word
// cleared, and a faulted call or an unknown field answered with its status.
bool RecordingJobServices::refusesField(const Fault *fault, HostCall &call, const FieldItem *field,
                                        std::uint16_t *extraOut) {
  call.field = field;
  if (extraOut != nullptr) *extraOut = 0;
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
    return true;
  }
  if (!report_.knowsField(field)) {
    call.status = UnknownReferenceStatus;
    return true;
  }
  return false;
}

std::uint16_t RecordingJobServices::getReportText(const FieldItem *field,
                                                  const FormattedText **textOut,
                                                  std::uint16_t *extraOut) {
  const Fault *fault = countCall(Callback::GetReportText);
  HostCall &call = logCall(Callback::GetReportText);
  // A refused call returns before textOut is written, so the caller's variable keeps its old
  // value.
  if (refusesField(fault, call, field, extraOut)) return call.status;
  const FormattedText *text = fault != nullptr && fault->kind == FaultKind::NullAnswer
                                  ? nullptr
                                  : report_.reportTextOf(field);
  call.answer = text;
  if (textOut != nullptr) *textOut = text;
  return call.status;
}

std::uint16_t RecordingJobServices::getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                                                  std::uint16_t *extraOut) {
  const Fault *fault = countCall(Callback::GetFieldValue);
  HostCall &call = logCall(Callback::GetFieldValue);
  if (refusesField(fault, call, field, extraOut)) return call.status;
  call.value = report_.valueOf(field);
  if (valueOut != nullptr) *valueOut = call.value;
  return call.status;
}

std::uint16_t RecordingJobServices::formatValue(const FieldItem *field, const void *spec,
                                                std::uint16_t reserved, std::uintptr_t value,
                                                const FormattedText **textOut) {
  const Fault *fault = countCall(Callback::FormatValue);
  HostCall &call = logCall(Callback::FormatValue);
  call.field = field;
  call.spec = spec;
  call.reserved = reserved;
  call.value = value;
  if (spec != nullptr) {
    // Every format record begins with its size, which tells the kinds apart.
    const std::uint16_t specSize = *static_cast<const std::uint16_t *>(spec);
    if (specSize == sizeof(NumberFormatSpec)) {
      const auto *number = static_cast<const NumberFormatSpec *>(spec);
      call.numberSpec = true;
      call.decimalPlaces = number->decimalPlaces;
      call.roundingCode = number->roundingCode;
    } else if (specSize == sizeof(DateFormatSpec)) {
      call.dateSpec = true;
    }
  }
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
    return call.status;
  }
  const FormattedText *text = nullptr;
  // With a formatter set, the report is not asked, so a value reference it does not know is
  // accepted.
  if (formatter_) {
    text = formatter_(field, spec, value);
  } else if (!report_.knowsValue(value)) {
    call.status = UnknownReferenceStatus;
    return call.status;
  } else {
    text = report_.formattedTextOf(value);
  }
  // Applied last: the formatter still runs, and an unknown value still answers
  // UnknownReferenceStatus instead of a null text.
  if (fault != nullptr && fault->kind == FaultKind::NullAnswer) text = nullptr;
  call.answer = text;
  if (textOut != nullptr) *textOut = text;
  return call.status;
}

std::uint16_t RecordingJobServices::getCellList(const CellList **listOut) {
  // Read before countCall increments it, which gives a zero-based index. A failed call uses up its
  // list as well: if call 2 fails, call 3 asks for index 2 and the list at index 1 is never handed
  // out.
  const std::uint32_t index = callCount(Callback::GetCellList);
  const Fault *fault = countCall(Callback::GetCellList);
  HostCall &call = logCall(Callback::GetCellList);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
    return call.status;
  }
  const CellList *list = fault != nullptr && fault->kind == FaultKind::NullAnswer
                             ? nullptr
                             : report_.cellListAt(index);
  call.answer = list;
  if (listOut != nullptr) *listOut = list;
  return call.status;
}

std::uint16_t RecordingJobServices::writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                                                const void *data) {
  const Fault *fault = countCall(Callback::WriteOutput);
  HostCall &call = logCall(Callback::WriteOutput);
  call.length = length;
  // Null data leaves the logged bytes empty while the length is kept, and nothing then reaches the
  // output.
  if (data != nullptr) call.data.assign(static_cast<const char *>(data), length);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
    return call.status;
  }
  // Signed and wider than the length, so a length of 0 with a delta of -1 gives -1, which the
  // clamp raises to 0.
  const long long reported = static_cast<long long>(length) + (fault != nullptr ? fault->delta : 0);
  // The count has only 16 bits: a write of 70000 bytes is reported as 65535, and only that many
  // bytes are delivered.
  call.written = static_cast<std::uint16_t>(std::clamp(reported, 0LL, 0xFFFFLL));
  // For 5 bytes, a delta of -1 reports and delivers 4, while +1 reports 6 but still delivers 5.
  const std::size_t delivered = std::min<std::size_t>(call.data.size(), call.written);
  output_.append(call.data, 0, delivered);
  if (writtenOut != nullptr) *writtenOut = call.written;
  return call.status;
}

}  // namespace sepfmt::host
