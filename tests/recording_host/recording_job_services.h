// A JobServices that answers from a ReportBuilder, records every callback
// the plug-in makes with its arguments, and collects the output bytes.
//
// Answers:
//   beginSection, endSection  0
//   getReportText             the field's report text (MemoryField::reportText)
//   getFieldValue             the field's value reference (MemoryField::value)
//   formatValue               the value's formatted text, or what the
//                             formatter set with setFormatter returns
//   getCellList               the Nth list of ReportBuilder::cellList for the
//                             Nth call; 0 and no list beyond them
//   writeOutput               0 and the length as the written count; the
//                             bytes are appended to output()
// The record asks for no capability unless askFor says so: the plug-in then
// writes piece by piece, and with RPX_JOB_JOINED_WRITES in joined writes.
// A field or value that the report does not know is answered with
// UnknownReferenceStatus, so a stray pointer shows as a status.
//
// An exception inside a callback (the recorder out of memory) answers
// CallbackFailedStatus.
//
// Faults: any callback can fail its Nth call (counted from 1 since the
// recorder was made or cleared) with a chosen status; the Nth writeOutput can
// report a written count off by a delta (short or long write) while
// answering 0; getReportText, formatValue and getCellList can answer 0 with
// a null result. Faults stay set until cleared.
//
//   RecordingJobServices host(report);
//   host.failCall(Callback::WriteOutput, 3, 9);      // third write answers 9
//   host.offsetWritten(2, -1);                       // second write one short
//   RPXSTARTJOB(instance, host.services());
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/job_services_adapter.h"
#include "host/report_building/report_builder.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

enum class Callback : std::uint8_t {
  BeginSection,
  EndSection,
  GetReportText,
  GetFieldValue,
  FormatValue,
  GetCellList,
  WriteOutput,
};
inline constexpr std::size_t CallbackCount = 7;

const char *callbackName(Callback callback);

// One callback as the plug-in made it and as the recorder answered it.
// Members that do not belong to the callback stay at their defaults.
struct HostCall {
  Callback callback;
  std::uint16_t status = 0;  // the answer
  // beginSection
  const SectionInfo *section = nullptr;
  std::uint16_t atBoundary = 0;
  // getReportText, getFieldValue, formatValue
  const FieldItem *field = nullptr;
  // formatValue: the format record pointer and reserved word as given; the value
  // reference as given (formatValue) or answered (getFieldValue)
  const void *spec = nullptr;
  std::uint16_t reserved = 0;
  std::uintptr_t value = 0;
  // formatValue with a record whose size is that of a NumberFormatSpec:
  // its decimal places and rounding code at the time of the call
  bool numberSpec = false;
  std::int16_t decimalPlaces = 0;
  std::uint16_t roundingCode = 0;
  // formatValue with a record whose size is that of a DateFormatSpec
  bool dateSpec = false;
  // getReportText, formatValue: the FormattedText answered; getCellList: the list
  const void *answer = nullptr;
  // writeOutput: the length and bytes given, the count answered
  std::uint32_t length = 0;
  std::uint16_t written = 0;
  std::string data;
};

class RecordingJobServices {
 public:
  // Computes formatValue's answer; a null result answers 0 with a null text.
  using Formatter = std::function<const FormattedText *(const FieldItem *field, const void *spec,
                                                        std::uintptr_t value)>;

  static constexpr std::uint16_t UnknownReferenceStatus = 0x7E57;
  static constexpr std::uint16_t CallbackFailedStatus = 0x7E58;

  explicit RecordingJobServices(const ReportBuilder &report);
  RecordingJobServices(const RecordingJobServices &) = delete;
  RecordingJobServices &operator=(const RecordingJobServices &) = delete;

  // The record to hand to the plug-in; hostContext is this recorder.
  const JobServices *services() const { return &services_; }
  // The same record, to null a callback on purpose.
  JobServices &record() { return services_; }

  // The capabilities the record asks for (RPX_JOB_... bits).
  void askFor(std::uint32_t capabilities) { services_.capabilities = capabilities; }

  // The Nth call (1 = first) of the callback answers `status`.
  void failCall(Callback callback, std::uint32_t nth, std::uint16_t status);
  // The Nth writeOutput answers 0 with the length plus `delta` as written
  // count (-1: one byte short, +1: one byte more). Only the bytes reported
  // written, at most the length, reach output().
  void offsetWritten(std::uint32_t nth, int delta);
  // The Nth call of getReportText, formatValue or getCellList answers 0
  // with a null FormattedText or list.
  void answerNull(Callback callback, std::uint32_t nth);
  void setFormatter(Formatter formatter) { formatter_ = std::move(formatter); }
  // Forgets the faults.
  void clearFaults() { faults_.clear(); }
  // Forgets the calls, the output and the call counts (faults count anew).
  void clear();

  const std::vector<HostCall> &calls() const { return calls_; }
  // The calls of one callback, in order.
  std::vector<HostCall> callsOf(Callback callback) const;
  std::uint32_t callCount(Callback callback) const;
  // The bytes that reached the destination.
  const std::string &output() const { return output_; }
  // The data of every writeOutput call, in order, one entry per call.
  std::vector<std::string> writes() const;

 private:
  enum class FaultKind : std::uint8_t { Status, WrittenOffset, NullAnswer };
  struct Fault {
    Callback callback;
    std::uint32_t nth;
    FaultKind kind;
    std::uint16_t status;
    int delta;
  };

  // The callbacks of the record (JobServicesAdapter).
  friend struct JobServicesAdapter;
  std::uint16_t beginSection(const SectionInfo *section, std::uint16_t atBoundary);
  std::uint16_t endSection();
  std::uint16_t getReportText(const FieldItem *field, const FormattedText **textOut,
                              std::uint16_t *extraOut);
  std::uint16_t getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                              std::uint16_t *extraOut);
  std::uint16_t formatValue(const FieldItem *field, const void *spec, std::uint16_t reserved,
                            std::uintptr_t value, const FormattedText **textOut);
  std::uint16_t getCellList(const CellList **listOut);
  std::uint16_t writeOutput(std::uint32_t length, std::uint16_t *writtenOut, const void *data);
  std::uint16_t callbackFailed() noexcept { return CallbackFailedStatus; }

  // Counts the call and returns the fault that applies to it, if any.
  const Fault *countCall(Callback callback);
  HostCall &logCall(Callback callback);
  bool refusesField(const Fault *fault, HostCall &call, const FieldItem *field,
                    std::uint16_t *extraOut);

  const ReportBuilder &report_;
  JobServices services_{};
  Formatter formatter_;
  std::vector<Fault> faults_;
  std::uint32_t counts_[CallbackCount] = {};
  std::vector<HostCall> calls_;
  std::string output_;
};

}  // namespace sepfmt::host
