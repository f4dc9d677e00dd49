// The format instance: what it was created with, its dialect (separator,
// quote, option bits) and two format options, the section table of the
// current job, the job counters and the line state of the writers. Every
// step of a job down to the field and the cell is a virtual operation,
// called through the instance, so a derived class that replaces one step
// changes the traversal. The job's settings are one value, made at its
// start; the pieces of a field go to the job's output without a virtual call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/comma_rule.h"
#include "engine/field_shape.h"
#include "engine/job_output.h"
#include "engine/job_settings.h"
#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// Room of the separator and quote buffers: 16 characters and the NUL.
inline constexpr int TextBufferSize = RPX_SEPARATOR_MAX + 1;

struct GroupSectionPair {
  const SectionInfo *header;
  const SectionInfo *footer;
};

class ExportFormat {
 public:
  ExportFormat(std::uintptr_t parentWindow, const ReportDescription *report,
               std::uint32_t formatId);
  ExportFormat(const ExportFormat &) = delete;
  ExportFormat &operator=(const ExportFormat &) = delete;

  // Virtual operations, in the order of the virtual table.
  virtual ~ExportFormat();
  virtual std::uint16_t applyOptions(const void *options, std::uint32_t formatId) = 0;
  virtual void setSameNumberFormats(std::uint16_t value);
  virtual void setSameDateFormats(std::uint16_t value);
  virtual std::uint16_t getSameNumberFormats();
  virtual std::uint16_t getSameDateFormats();
  virtual std::uint16_t encodeOptions(const void **blockOut, std::uint16_t *sizeOut) = 0;
  virtual std::uint16_t decodeOptions(void **recordOut) = 0;
  virtual std::uint16_t writeCellRow(const CellRow *row, std::uint16_t columnCount);
  virtual std::uint16_t startJob(const JobServices *jobServices);
  virtual std::uint16_t endJob();
  virtual std::uint16_t processRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag);
  virtual std::uint16_t buildSectionTable();
  virtual std::uint16_t processSection(const SectionInfo *section, std::uint16_t atBoundary);
  virtual std::uint16_t processSectionObjects(const SectionInfo *section);
  virtual std::uint16_t writeField(const FieldItem *field);
  // `reserved` holds the CellItem's words at offsets 6 (low half) and 8.
  virtual std::uint16_t writeCell(const FieldItem *field, std::uint32_t reserved,
                                  std::uintptr_t value);
  virtual std::uint16_t writeCellText(const FieldItem *field, const char *text, std::size_t length);
  virtual std::uint16_t writeEmptyField();

  // The parts of a value joined into a block of the module heap, with the
  // commas the rule drops left out; the caller releases it.
  std::uint16_t joinFormattedText(const FormattedText *formattedText, CommaRule rule,
                                  char **textOut, std::size_t *lengthOut);

  // The dialect. The texts are cut to 16 characters; the extension bits are
  // the RPX_OPTION_... bits, none giving the plain output.
  const char *separatorText() const { return separator_; }
  const char *quoteText() const { return quote_; }
  std::uint16_t extensionBits() const { return extensions_; }
  void setSeparatorText(const char *text);
  void setQuoteText(const char *text);
  void setExtensionBits(std::uint16_t bits) { extensions_ = bits; }
  // StatusNullPointer when standard quoting is asked for with a dialect
  // whose output no reader could take back (findDialectClash), else StatusOk.
  std::uint16_t checkDialect() const;

  // The text in front of the next field: the line start or the separator.
  const char *pendingSeparatorText() const { return pendingSeparator_.data(); }
  const JobSettings &jobSettings() const { return settings_; }

  // Instance fields. The instance owns only groupSections; report and job
  // are the host's.
  std::uintptr_t parentWindow;
  const ReportDescription *report;
  std::uint32_t formatId;
  const JobServices *job = nullptr;
  const SectionInfo *headerSection = nullptr;
  const SectionInfo *detailSection = nullptr;
  const SectionInfo *closingSection = nullptr;
  const SectionInfo *footerSection = nullptr;
  const SectionInfo *leadingSection = nullptr;
  const SectionInfo *trailingSection = nullptr;
  std::uint16_t groupCount = 0;
  std::uint16_t openGroupCount = 0;
  GroupSectionPair *groupSections = nullptr;
  std::uint32_t recordCount = 0;
  std::uint16_t lineHasText = 0;
  std::uint16_t detailsHidden = 0;

 private:
  void pendLineStart() {
    pendingSeparator_ = lineStart_;
    lineEmptySoFar_ = false;
  }
  void pendSeparator() { pendingSeparator_ = settings_.separator; }
  // A line that holds one empty value alone would read as no value at
  // all: under standard quoting that value is enclosed at the line end.
  std::uint16_t putLineEnd() {
    if (lineEmptySoFar_) {
      lineEmptySoFar_ = false;
      const std::uint16_t status = output_.put(settings_.quote.data(), settings_.quote.size());
      if (status != StatusOk) return status;
      const std::uint16_t closing = output_.put(settings_.quote.data(), settings_.quote.size());
      if (closing != StatusOk) return closing;
    }
    return output_.put(settings_.lineEnd.data(), settings_.lineEnd.size());
  }
  // The shape of a value of `kind` written after the pending separator.
  FieldShape shapeHere(std::uint16_t kind, ValuePath path, const char *text, std::size_t length);
  // Notes whether a value of `shape` and `length` written after the pending
  // separator leaves the line empty so far.
  FieldShape atLineStart(FieldShape shape, std::size_t length);
  // Under standard quoting, the text value that the host answered without
  // a text: a NULL, written bare (an empty text is enclosed).
  std::uint16_t putNull();
  // Joined writes: a value that fits the buffer's room, joined in it by the
  // rule where it is written. False, with nothing written, when it does not fit.
  bool putInRoom(std::uint16_t kind, const FormattedText *value, CommaRule rule,
                 std::uint16_t &status);
  // The pending separator and a value of `kind`, in the shape it takes.
  std::uint16_t putShaped(std::uint16_t kind, ValuePath path, const char *text, std::size_t length);
  // Standard quoting of a grid, where every line is a record: a new line
  // with nothing on it yet; the line end of one that has text, then a new one.
  void startLine();
  std::uint16_t endOpenLine();
  bool gridLinesOwn() const { return settings_.standardQuoting && report->mode == GridMode; }

  std::uint16_t sameNumberFormats = 0;
  std::uint16_t sameDateFormats = 0;
  char separator_[TextBufferSize];
  char quote_[TextBufferSize];
  std::uint16_t extensions_ = 0;
  JobSettings settings_;
  std::string_view lineStart_;
  std::string_view pendingSeparator_;
  bool lineEmptySoFar_ = false;  // one empty value, written bare, is all the line holds
  JobOutput output_;

  // One record's sections, before its bytes are handed over.
  std::uint16_t writeRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag);
};

}  // namespace sepfmt::engine
