/*
 * Plays the host's side of the callback table: it answers calls from a report and keeps a log of
 * them and of the bytes written. The constructor puts the static functions and `this` into
 * services_; each function gets its object back through self, counts the call, logs it and then
 * answers. Faults queued with failCall, offsetWritten and answerNull are matched by callback and
 * call number and change the outcome of that one call. callsOf, writes and callCount read the
 * record back.
 */
#include "host/memory/recording_job_services.h"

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
  return "?";
}

// The table carries this object's address as hostContext, so the object must stay where it is for
// as long as the table is used.
RecordingJobServices::RecordingJobServices(const ReportBuilder &report) : report_(report) {
  services_.size = sizeof services_;
  services_.hostContext = this;
  services_.beginSection = &onBeginSection;
  services_.endSection = &onEndSection;
  services_.getReportText = &onGetReportText;
  services_.getFieldValue = &onGetFieldValue;
  services_.formatValue = &onFormatValue;
  services_.getCellList = &onGetCellList;
  services_.writeOutput = &onWriteOutput;
}

// `nth` counts from 1, separately for each callback. A Status fault works for all the callbacks,
// and the answer's out parameter is then left untouched.
void RecordingJobServices::failCall(Callback callback, std::uint32_t nth, std::uint16_t status) {
  faults_.push_back({callback, nth, FaultKind::Status, status, 0});
}

void RecordingJobServices::offsetWritten(std::uint32_t nth, int delta) {
  faults_.push_back({Callback::WriteOutput, nth, FaultKind::WrittenOffset, 0, delta});
}

// Takes effect in getReportText, formatValue and getCellList, which then hand out a null pointer
// unless the call fails first. The other callbacks count the call and answer as usual.
void RecordingJobServices::answerNull(Callback callback, std::uint32_t nth) {
  faults_.push_back({callback, nth, FaultKind::NullAnswer, 0, 0});
}

// The faults stay queued. As the counts restart at 0, a fault set for call 2 takes effect again on
// the second call after this.
void RecordingJobServices::clear() {
  calls_.clear();
  output_.clear();
  std::fill(std::begin(counts_), std::end(counts_), 0);
}

std::vector<HostCall> RecordingJobServices::callsOf(Callback callback) const {
  std::vector<HostCall> selected;
  for (const HostCall &call : calls_) {
    if (call.callback == callback) selected.push_back(call);
  }
  return selected;
}

std::uint32_t RecordingJobServices::callCount(Callback callback) const {
  return counts_[static_cast<std::size_t>(callback)];
}

// Each piece is what the caller passed, including calls that failed or were reported short, so the
// pieces joined can be longer than output_.
std::vector<std::string> RecordingJobServices::writes() const {
  std::vector<std::string> pieces;
  for (const HostCall &call : calls_) {
    if (call.callback == Callback::WriteOutput) pieces.push_back(call.data);
  }
  return pieces;
}

RecordingJobServices &RecordingJobServices::self(void *hostContext) {
  return *static_cast<RecordingJobServices *>(hostContext);
}

// Raises the count before matching, so the first call is number 1. When two faults name the same
// callback and call, the one added first wins and the other has no effect.
const RecordingJobServices::Fault *RecordingJobServices::countCall(Callback callback) {
  const std::uint32_t number = ++counts_[static_cast<std::size_t>(callback)];
  for (const Fault &fault : faults_) {
    if (fault.callback == callback && fault.nth == number) return &fault;
  }
  return nullptr;
}

// The entry is added before the outcome is known, so failed calls are logged too; the caller fills
// in the rest through the reference.
HostCall &RecordingJobServices::logCall(Callback callback) {
  HostCall &call = calls_.emplace_back();
  call.callback = callback;
  return call;
}

std::uint16_t RecordingJobServices::onBeginSection(void *hostContext, const SectionInfo *section,
                                                   std::uint16_t atBoundary) {
  RecordingJobServices &host = self(hostContext);
  const Fault *fault = host.countCall(Callback::BeginSection);
  HostCall &call = host.logCall(Callback::BeginSection);
  call.section = section;
  call.atBoundary = atBoundary;
  // A fault of another kind is ignored here, since a section call has no answer to change.
  call.status = fault != nullptr && fault->kind == FaultKind::Status ? fault->status : 0;
  return call.status;
}

std::uint16_t RecordingJobServices::onEndSection(void *hostContext) {
  RecordingJobServices &host = self(hostContext);
  const Fault *fault = host.countCall(Callback::EndSection);
  HostCall &call = host.logCall(Callback::EndSection);
  call.status = fault != nullptr && fault->kind == FaultKind::Status ? fault->status : 0;
  return call.status;
}

std::uint16_t RecordingJobServices::onGetReportText(void *hostContext, const FieldItem *field,
                                                    const FormattedText **textOut,
                                                    std::uint16_t *extraOut) {
  RecordingJobServices &host = self(hostContext);
  const Fault *fault = host.countCall(Callback::GetReportText);
  HostCall &call = host.logCall(Callback::GetReportText);
  call.field = field;
  if (extraOut != nullptr) *extraOut = 0;
  // The fault is tested before the field, so it takes effect for an unknown field too. Either
  // failure leaves textOut as the caller had it, while extraOut has already been set to 0.
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
  } else if (!host.report_.knowsField(field)) {
    call.status = UnknownReferenceStatus;
  } else {
    const FormattedText *text = fault != nullptr && fault->kind == FaultKind::NullAnswer
                                    ? nullptr
                                    : host.report_.reportTextOf(field);
    call.answer = text;
    if (textOut != nullptr) *textOut = text;
  }
  return call.status;
}

std::uint16_t RecordingJobServices::onGetFieldValue(void *hostContext, const FieldItem *field,
                                                    std::uintptr_t *valueOut,
                                                    std::uint16_t *extraOut) {
  RecordingJobServices &host = self(hostContext);
  const Fault *fault = host.countCall(Callback::GetFieldValue);
  HostCall &call = host.logCall(Callback::GetFieldValue);
  call.field = field;
  if (extraOut != nullptr) *extraOut = 0;
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
  } else if (!host.report_.knowsField(field)) {
    call.status = UnknownReferenceStatus;
  } else {
    call.value = host.report_.valueOf(field);
    if (valueOut != nullptr) *valueOut = call.value;
  }
  return call.status;
}

std::uint16_t RecordingJobServices::onFormatValue(void *hostContext, const FieldItem *field,
                                                  const void *spec, std::uint16_t reserved,
                                                  std::uintptr_t value,
                                                  const FormattedText **textOut) {
  RecordingJobServices &host = self(hostContext);
  const Fault *fault = host.countCall(Callback::FormatValue);
  HostCall &call = host.logCall(Callback::FormatValue);
  call.field = field;
  call.spec = spec;
  call.reserved = reserved;
  call.value = value;
  // The spec is read before the fault is acted on, so a call made to fail is still logged with
  // these details. A record of any other size sets neither flag.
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
  // With a formatter_ set, the value is not looked up in the report, so it may be one the report
  // does not know.
  if (host.formatter_) {
    text = host.formatter_(field, spec, value);
  } else if (!host.report_.knowsValue(value)) {
    call.status = UnknownReferenceStatus;
    return call.status;
  } else {
    text = host.report_.formattedTextOf(value);
  }
  // Applied last: a formatter_ has still run, and an unknown value has already returned its own
  // status.
  if (fault != nullptr && fault->kind == FaultKind::NullAnswer) text = nullptr;
  call.answer = text;
  if (textOut != nullptr) *textOut = text;
  return call.status;
}

std::uint16_t RecordingJobServices::onGetCellList(void *hostContext, const CellList **listOut) {
  RecordingJobServices &host = self(hostContext);
  // Taken before countCall raises the count, so the first call asks for cell list 0. A call failed
  // by a fault still uses up its index: if call 1 fails, call 2 asks for list 1.
  const std::uint32_t index = host.callCount(Callback::GetCellList);
  const Fault *fault = host.countCall(Callback::GetCellList);
  HostCall &call = host.logCall(Callback::GetCellList);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
    return call.status;
  }
  const CellList *list = fault != nullptr && fault->kind == FaultKind::NullAnswer
                             ? nullptr
                             : host.report_.cellListAt(index);
  call.answer = list;
  if (listOut != nullptr) *listOut = list;
  return call.status;
}

std::uint16_t RecordingJobServices::onWriteOutput(void *hostContext, std::uint32_t length,
                                                  std::uint16_t *writtenOut, const void *data) {
  RecordingJobServices &host = self(hostContext);
  const Fault *fault = host.countCall(Callback::WriteOutput);
  HostCall &call = host.logCall(Callback::WriteOutput);
  call.length = length;
  // Logged in full before any fault is applied, so the log shows what was offered even when
  // output_ receives less.
  if (data != nullptr) call.data.assign(static_cast<const char *>(data), length);
  if (fault != nullptr && fault->kind == FaultKind::Status) {
    call.status = fault->status;
    return call.status;
  }
  // The count reported is the length plus the fault's delta, held within the 16 bits of
  // writtenOut. With length 100, a delta of -30 reports 70 and appends 70 bytes; a delta of 5
  // reports 105 but appends the 100 there are. Without a fault, a length of 70000 is reported and
  // delivered as 65535.
  const long long reported = static_cast<long long>(length) + (fault != nullptr ? fault->delta : 0);
  call.written = static_cast<std::uint16_t>(std::clamp(reported, 0LL, 0xFFFFLL));
  const std::size_t delivered = std::min<std::size_t>(call.data.size(), call.written);
  host.output_.append(call.data, 0, delivered);
  if (writtenOut != nullptr) *writtenOut = call.written;
  return call.status;
}

}  // namespace sepfmt::host
