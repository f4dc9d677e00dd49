// The host's side of one export job: the JobServices record and the
// callbacks behind it. Fields answer from the current report record (a
// column's value, a constant, or a running summary), texts are rendered by
// the field's own format or by the plug-in's NumberFormatSpec and
// DateFormatSpec, and the output goes to a sink that reports what it took.
// The record asks for joined writes: the sink takes bytes in any amount.
// No exception leaves a callback: a failure becomes a host status and is
// kept for the caller to report.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/driver/cross_tab.h"
#include "host/driver/host_report.h"
#include "host/driver/job_listeners.h"
#include "host/driver/summary.h"
#include "host/driver/value_store.h"
#include "host/format/number_format_styles.h"
#include "host/format/rendered_text.h"
#include "host/output/output_sink.h"

namespace sepfmt::host {

class JobHost {
 public:
  JobHost(const HostReport &report, OutputSink &sink);
  JobHost(const JobHost &) = delete;
  JobHost &operator=(const JobHost &) = delete;

  const JobServices *services() const { return &services_; }

  // Makes `records` the current report record (one data record, or in a
  // grid report the records of its grid) before RPXPROCESSRECORD.
  // `groupsStarting` is the number of innermost levels whose group begins
  // with it; their group summaries start again.
  void beginRecord(std::span<const Record> records, std::uint16_t groupsStarting);
  // Makes the summaries what they were after the records before the next
  // one, for a job that starts in the middle of the data.
  void seedSummaries(const Summaries &summaries) { summaries_ = summaries; }

  // The failure behind the last host status a callback answered.
  const std::optional<HostError> &failure() const { return failure_; }
  std::uint16_t failureStatus() const { return failureStatus_; }
  const NumberNotes &numberNotes() const { return notes_; }
  // Counts the records from the next one, with no notes yet: for a job
  // whose first record only sets the scene and writes nothing.
  void restartNotes() {
    notes_ = NumberNotes{};
    recordNumber_ = 0;
  }

 private:
  // The callbacks of the record (JobServicesAdapter).
  friend struct JobServicesAdapter;
  std::uint16_t beginSection(const SectionInfo *section, std::uint16_t atBoundary);
  std::uint16_t endSection() noexcept { return StatusOk; }
  std::uint16_t getReportText(const FieldItem *field, const FormattedText **textOut,
                              std::uint16_t *extraOut);
  std::uint16_t getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                              std::uint16_t *extraOut);
  std::uint16_t formatValue(const FieldItem *field, const void *spec, std::uint16_t reserved,
                            std::uintptr_t value, const FormattedText **textOut);
  std::uint16_t getCellList(const CellList **listOut);
  // noexcept: the usual piece cannot fail, and the rest guards itself, so
  // that no handler costs every write a stack frame.
  std::uint16_t writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                            const void *data) noexcept;
  // An exception inside a callback: kept as the failure, HostStatusFailed answered.
  std::uint16_t callbackFailed() noexcept;

  // A refused callback: the failure kept, its status answered.
  std::uint16_t refuse(std::uint16_t status, const std::string &message);
  std::uint16_t refuse(std::uint16_t status, const char *message);
  // A piece that does not go straight into the sink's buffer. Out of line:
  // inlined, its frame costs every write 3% more instructions end to end.
  [[gnu::noinline]] std::uint16_t writeThroughSink(std::uint32_t length, std::uint16_t *writtenOut,
                                                   const void *data) noexcept;
  // The sink took fewer bytes than it was given.
  std::uint16_t shortWrite();

  // The field's value in the current record; nothing when its section
  // shows values at boundaries only and is not at one. Valid until the next
  // call.
  const Value &currentValue(const HostField &field);
  // The text of the next answer, to render into, and the answer made of it.
  RenderedText &nextAnswerText() { return answerTexts_[nextAnswer_]; }
  const FormattedText *answer();
  // An answer of texts that stay valid by themselves.
  const FormattedText *answer(const char *prefix, const char *text, const char *suffix = nullptr);
  const FormattedText *answer(const char *text) { return answer(nullptr, text); }
  // The host's field behind a FieldItem pointer, or null for one it never
  // made. The plug-in asks in the same order record after record, so the
  // field that followed the last one the time before is compared first:
  // that saves 4% of the instructions of a whole export over the look-up.
  const HostField *knownField(const FieldItem *item);
  std::size_t knownSection(const SectionInfo *section);

  const HostReport &report_;
  OutputSink &sink_;
  JobServices services_{};
  Summaries summaries_;
  std::vector<std::uint16_t> atBoundary_;  // per section: as last announced
  std::span<const Record> records_;
  Value summaryValue_;  // the last summary result currentValue handed out
  std::size_t lastField_ = NoColumn;
  std::vector<std::size_t> fieldAfter_;  // per field: the one asked for after it last time
  std::size_t lastSection_ = NoSection;
  std::vector<std::size_t> sectionAfter_;  // the same for the sections announced
  SpecStyleCache numberStyles_;
  ValueStore values_;
  std::optional<CrossTab> grid_;
  // Two answers alternate, so the one the plug-in still holds stays valid.
  RenderedText answerTexts_[2];
  FormattedText answerRecords_[2]{};
  int nextAnswer_ = 0;
  std::optional<HostError> failure_;
  std::uint16_t failureStatus_ = 0;
  NumberNotes notes_;
  unsigned long long recordNumber_ = 0;  // of the current record, from 1
  // A number the regional places wrote with fewer digits than it has.
  void noteRounded(const HostField &field, const Decimal &number, const NumberStyle &style);
};

}  // namespace sepfmt::host
