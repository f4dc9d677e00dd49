/*
 * Answers the plug-in's callbacks during one export job. beginRecord sets the record they read
 * from and brings summaries, stored values and the grid up to date; each request then finds its
 * field, takes the value and hands out existing text or renders it into one of two alternating
 * buffers. A refused or failed callback leaves its failure and status here for jobFailed. Records
 * are held as a span, so their owner must keep them in place until the next beginRecord.
 */
#include "host/driver/job_host.h"

#include "host/core/host_status.h"
#include "host/core/job_services_adapter.h"
#include "host/format/value_text.h"

namespace sepfmt::host {

JobHost::JobHost(const HostReport &report, OutputSink &sink)
    : report_(report), sink_(sink), summaries_(report) {
  // The sink takes any number of bytes at a time: lines come whole.
  JobServicesAdapter::fill(services_, *this, RPX_JOB_JOINED_WRITES);
  atBoundary_.assign(report.model().sections.size(), 0);
  fieldAfter_.assign(report.fields().size(), NoColumn);
  sectionAfter_.assign(report.model().sections.size(), NoSection);
  if (report.model().gridMode) grid_.emplace(report);
}

// values_ is emptied before grid_->build is handed the same store; the other way round, what the
// grid put there would be dropped. Value handles given out for the previous record end here.
void JobHost::beginRecord(std::span<const Record> records, std::uint16_t groupsStarting) {
  records_ = records;
  ++recordNumber_;
  values_.clear();
  if (!summaries_.empty()) summaries_.add(records, groupsStarting);
  if (grid_) grid_->build(records, values_);
}

void JobHost::noteRounded(const HostField &field, const Decimal &number, const NumberStyle &style) {
  const int places = std::max(style.decimals, 0);
  // Only a changed value counts as a loss: 1.25 at one decimal differs after rounding and is
  // noted, a number that comes back equal is not.
  if (number.roundedTo(style.roundingPower).roundedTo(-places) == number) return;
  if (notes_.roundedNumbers++ > 0) return;
  const FieldModel &model = *field.model;
  const std::size_t column =
      model.source == FieldSource::Summary ? model.summary.column : model.column;
  notes_.firstRoundedRecord = recordNumber_;
  notes_.firstRoundedColumn =
      column != NoColumn ? report_.model().columns[column].name : model.where;
  notes_.firstRoundedValue = number.toString();
  notes_.firstRoundedText = nextAnswerText().joined();
}

// Works only inside a catch block: the bare throw raises the current exception again to sort it by
// type, and with none in flight it would terminate the process. The status is set first, so it
// holds even when storing the message throws.
std::uint16_t JobHost::callbackFailed() noexcept {
  failureStatus_ = HostStatusFailed;
  try {
    try {
      throw;
    } catch (const HostError &error) {
      failure_ = error;
    } catch (const std::exception &error) {
      failure_.emplace(ErrorKind::Status, error.what(), HostStatusFailed);
    } catch (...) {
      failure_.emplace(ErrorKind::Status, "a callback failed", HostStatusFailed);
    }
  } catch (...) {
    failure_.reset();  // no room for the message: the status alone tells
  }
  return HostStatusFailed;
}

// Failure and status are set together because jobFailed throws the kept failure only when
// failureStatus_ equals the status the plug-in call returned.
std::uint16_t JobHost::refuse(std::uint16_t status, const std::string &message) {
  failure_.emplace(ErrorKind::Status, message, status);
  failureStatus_ = status;
  return status;
}

std::uint16_t JobHost::refuse(std::uint16_t status, const char *message) {
  return refuse(status, std::string(message));
}

// An encoding failure of the sink answers HostStatusUnconvertible, any other failure
// HostStatusOutputFailed.
std::uint16_t JobHost::shortWrite() {
  if (const std::optional<HostError> &failure = sink_.failure()) {
    failure_ = *failure;
    failureStatus_ =
        failure->kind() == ErrorKind::Encoding ? HostStatusUnconvertible : HostStatusOutputFailed;
    return failureStatus_;
  }
  return StatusOk;  // a short count without a failure: the plug-in sees it and says so
}

// The boundary test comes before the source is looked at, so it blanks constants and summaries as
// well as columns. Summaries share summaryValue_, which the next summary request overwrites.
const Value &JobHost::currentValue(const HostField &field) {
  static const Value nothing;
  const FieldModel &model = *field.model;
  if (field.boundaryOnly && atBoundary_[field.section] == 0) return nothing;
  switch (model.source) {
    case FieldSource::Constant:
      return model.constant;
    case FieldSource::Summary:
      // The subtraction yields the field's index only for an element of report_.fields() itself,
      // so callers must not pass a copied HostField.
      summaryValue_ = summaries_.result(static_cast<std::size_t>(&field - report_.fields().data()));
      return summaryValue_;
    case FieldSource::Column:
      if (records_.empty()) return nothing;
      return records_.back()[model.column];
  }
  return nothing;
}

const FormattedText *JobHost::answer() {
  const RenderedText &kept = answerTexts_[nextAnswer_];
  return answer(kept.prefix.empty() ? nullptr : kept.prefix.c_str(), kept.text.c_str(),
                kept.suffix.empty() ? nullptr : kept.suffix.c_str());
}

// The index flips 0, 1, 0 with each answer, so a record and its text survive one further answer
// and are overwritten by the second.
const FormattedText *JobHost::answer(const char *prefix, const char *text, const char *suffix) {
  FormattedText &record = answerRecords_[nextAnswer_];
  nextAnswer_ = 1 - nextAnswer_;
  record = FormattedText{};
  record.size = sizeof record;
  record.part1 = prefix;
  record.text = text;
  record.part4 = suffix;
  return &record;
}

// Learns the order as it goes: with three fields asked in turn, the first record looks up all
// three, the second only the first field, as successor of the third, and from then on each guess
// hits. The same field asked again is matched first and leaves the learnt order alone.
const HostField *JobHost::knownField(const FieldItem *item) {
  const std::vector<HostField> &fields = report_.fields();
  if (lastField_ != NoColumn) {
    if (fields[lastField_].item == item) return &fields[lastField_];
    const std::size_t guess = fieldAfter_[lastField_];
    if (guess != NoColumn && fields[guess].item == item) {
      lastField_ = guess;
      return &fields[guess];
    }
  }
  const HostField *found = report_.field(item);
  if (found == nullptr) return nullptr;
  const auto index = static_cast<std::size_t>(found - fields.data());
  if (lastField_ != NoColumn) fieldAfter_[lastField_] = index;
  lastField_ = index;
  return found;
}

// Unlike knownField, this has no test for the same section again: a repeating section is learnt as
// its own successor, so a fresh run of it hits the guess from the third announcement.
std::size_t JobHost::knownSection(const SectionInfo *section) {
  if (lastSection_ != NoSection) {
    const std::size_t guess = sectionAfter_[lastSection_];
    if (guess != NoSection && report_.sectionRecord(guess) == section) {
      lastSection_ = guess;
      return guess;
    }
  }
  const std::size_t index = report_.sectionIndex(section);
  if (index == NoSection) return NoSection;
  if (lastSection_ != NoSection) sectionAfter_[lastSection_] = index;
  lastSection_ = index;
  return index;
}

// The callbacks are inline: the record is their only caller, so each body
// is compiled into the function the plug-in calls, without a call between.
inline std::uint16_t JobHost::beginSection(const SectionInfo *section, std::uint16_t atBoundary) {
  const std::size_t index = knownSection(section);
  if (index != NoSection) atBoundary_[index] = atBoundary;
  return StatusOk;
}

inline std::uint16_t JobHost::getReportText(const FieldItem *field, const FormattedText **textOut,
                                            std::uint16_t *) {
  const HostField *known = knownField(field);
  if (known == nullptr || textOut == nullptr)
    return refuse(HostStatusUnknownField,
                  "the plug-in asked for the text of a field the host never made");
  const Value &value = currentValue(*known);
  if (known->decimalCommaLikeThousands) notes_.decimalCommaLikeThousands = true;
  if (isNull(value) && isTextKind(known->model->kind)) {
    *textOut = answer(nullptr, nullptr);
    return StatusOk;
  }
  // A text of the record or a constant stays unchanged while the plug-in
  // writes it: answered as it stands, without a copy.
  const auto *text = std::get_if<std::string>(&value);
  // Summary texts are left out: they sit in summaryValue_, which the next summary request replaces
  // while the plug-in may still hold this answer.
  if (text != nullptr && known->model->source != FieldSource::Summary) {
    *textOut = answer(text->c_str());
    return StatusOk;
  }
  renderByReportFormat(value, known->model->format, nextAnswerText());
  *textOut = answer();
  return StatusOk;
}

// The number stored in valueOut is what formatValue later resolves with values_.find, so it holds
// until beginRecord clears the store.
inline std::uint16_t JobHost::getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
                                            std::uint16_t *) {
  const HostField *known = knownField(field);
  if (known == nullptr || valueOut == nullptr)
    return refuse(HostStatusUnknownField,
                  "the plug-in asked for the value of a field the host never made");
  // A summary's result is made anew for every call: kept as a copy.
  const Value &value = currentValue(*known);
  *valueOut =
      known->model->source == FieldSource::Summary ? values_.add(value) : values_.addStable(value);
  return StatusOk;
}

inline std::uint16_t JobHost::formatValue(const FieldItem *field, const void *spec, std::uint16_t,
                                          std::uintptr_t value, const FormattedText **textOut) {
  const HostField *known = knownField(field);
  const Value *found = values_.find(value);
  if (known == nullptr || found == nullptr || textOut == nullptr) [[unlikely]]
    return refuse(HostStatusUnknownField,
                  "the plug-in asked to format a field or value the host never made");
  const ReportFormat &format = known->model->format;
  if (spec == nullptr) return refuse(HostStatusBadSpec, "the plug-in handed a null format record");
  // The field's own format record (the grid path), or one of the plug-in's
  // two records, told apart by the size each one begins with.
  if (spec == field->formatSpec) {
    if (isNull(*found) && isTextKind(known->model->kind)) {
      *textOut = answer(nullptr, nullptr);
      return StatusOk;
    }
    renderByReportFormat(*found, format, nextAnswerText());
    *textOut = answer();
    return StatusOk;
  }
  const std::uint16_t size = *static_cast<const std::uint16_t *>(spec);
  // Size alone does not decide: the field's kind must match too, so a number record for a date
  // field ends in the refusal at the bottom.
  if (size == sizeof(NumberFormatSpec) && categoryOf(known->model->kind) == ValueCategory::Number) {
    const auto &numberSpec = *static_cast<const NumberFormatSpec *>(spec);
    // Without decimal places no mark is written, so an empty one is noted only when places are
    // asked for.
    if (numberSpec.decimalChar == '\0' && numberSpec.decimalPlaces > 0)
      notes_.emptyDecimalMark = true;
    const NumberStyle &style = numberStyles_.styleFor(numberSpec);
    renderByNumberStyle(*found, style, format, nextAnswerText());
    // A scale of 3 against two decimals goes on to noteRounded, a scale of 2 does not. This has to
    // run before answer(), which switches nextAnswerText() to the other buffer, as noteRounded
    // reads the text just rendered.
    if (const auto *number = std::get_if<Decimal>(found);
        number != nullptr && number->scale() > std::max(style.decimals, 0)) [[unlikely]]
      noteRounded(*known, *number, style);
    *textOut = answer();
    return StatusOk;
  }
  if (size == sizeof(DateFormatSpec) && categoryOf(known->model->kind) == ValueCategory::Date) {
    const auto &dateSpec = *static_cast<const DateFormatSpec *>(spec);
    if (dateSpec.fourDigitYear == 0 && std::holds_alternative<Date>(*found))
      notes_.twoDigitYear = true;
    renderByDateSpec(*found, dateSpec, format, nextAnswerText());
    *textOut = answer();
    return StatusOk;
  }
  return refuse(HostStatusBadSpec, "the plug-in handed a format record of " + std::to_string(size) +
                                       " bytes for a " + kindName(known->model->kind) + " field");
}

inline std::uint16_t JobHost::getCellList(const CellList **listOut) {
  if (listOut == nullptr)
    return refuse(HostStatusFailed, "the plug-in asked for the grid without a place for it");
  *listOut = grid_ ? grid_->list() : nullptr;
  return StatusOk;
}

inline std::uint16_t JobHost::writeOutput(std::uint32_t length, std::uint16_t *writtenOut,
                                          const void *data) noexcept {
  // The usual piece, straight into the sink's buffer.
  // The count is stored first: after the copy only the answer is left.
  if (writtenOut != nullptr && data != nullptr && sink_.fitsBuffer(length)) {
    *writtenOut = static_cast<std::uint16_t>(length);
    sink_.putInBuffer(static_cast<const char *>(data), length);
    return StatusOk;
  }
  return writeThroughSink(length, writtenOut, data);
}

// Null data is accepted with length 0 and stores a count of 0. The catch-all covers the sink and
// the message strings built for refuse: an exception leaving a noexcept function would terminate
// the process.
std::uint16_t JobHost::writeThroughSink(std::uint32_t length, std::uint16_t *writtenOut,
                                        const void *data) noexcept {
  try {
    if (writtenOut == nullptr || (data == nullptr && length != 0))
      return refuse(HostStatusFailed,
                    "the plug-in wrote without a place for the count or without data");
    const std::size_t written =
        length == 0 ? 0 : sink_.write(static_cast<const char *>(data), length);
    *writtenOut = static_cast<std::uint16_t>(written);
    return written == length ? std::uint16_t{StatusOk} : shortWrite();
  } catch (...) {
    return callbackFailed();
  }
}

}  // namespace sepfmt::host
