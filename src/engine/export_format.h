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
#include "engine/field_writer.h"
#include "engine/job_output.h"
#include "engine/job_plan.h"
#include "engine/job_settings.h"
#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// Room of the separator and quote buffers: 16 characters and the NUL.
inline constexpr int TextBufferSize = RPX_SEPARATOR_MAX + 1;

struct GroupSectionPair {
  const SectionInfo *header;
  const SectionInfo *footer;
};

// The group table of the section table: groupCount + 1 zero-filled
// entries from the module heap, indexed by level; none when there are no
// groups. Released with its holder or by the next make.
class GroupTable {
 public:
  GroupTable() = default;
  GroupTable(const GroupTable &) = delete;
  GroupTable &operator=(const GroupTable &) = delete;
  ~GroupTable();

  // Releases the table, then makes one for `groupCount` levels; false when
  // the heap refuses it (the table is then empty).
  bool make(std::uint16_t groupCount);
  const GroupSectionPair *entries() const { return entries_; }
  GroupSectionPair &operator[](std::size_t level) { return entries_[level]; }
  const GroupSectionPair &operator[](std::size_t level) const { return entries_[level]; }

 private:
  GroupSectionPair *entries_ = nullptr;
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
  // StatusDialectClash when standard quoting is asked for with a dialect
  // whose output no reader could take back, else StatusOk.
  std::uint16_t checkDialect() const;

  // What the instance was created with.
  const std::uintptr_t parentWindow;
  const ReportDescription *const report;
  const std::uint32_t formatId;

  // The job and its section table, as the last job start left them.
  const JobServices *jobServices() const { return job; }
  const SectionInfo *sectionOfKind(std::uint16_t kind) const;
  std::uint16_t groupLevels() const { return groupCount; }
  const GroupSectionPair *groupTable() const { return groupSections.entries(); }
  bool hidesDetails() const { return detailsHidden != 0; }
  // The job's counters and the line state.
  std::uint32_t recordsProcessed() const { return recordCount; }
  std::uint16_t openGroups() const { return openGroupCount; }
  bool lineHoldsText() const { return lineHasText != 0; }
  // The text in front of the next field: the line start or the separator.
  const char *pendingSeparatorText() const { return line_.pending.data(); }
  const JobSettings &jobSettings() const { return settings_; }
  // Whether the records of the running job are walked by its plan.
  bool walksByPlan() const { return plan_.ready(); }

 protected:
  // Whether the records of a job may be walked by a plan made at its start.
  // A plan writes fields without calling processSection,
  // processSectionObjects and writeField, so a class that replaces one of
  // them answers false; the base answers false, and each format class
  // answers true for itself alone.
  virtual bool followsPlan() const { return false; }

  // The section table and the traversal's state. The instance owns only
  // groupSections; job is the host's.
  const JobServices *job = nullptr;
  const SectionInfo *headerSection = nullptr;
  const SectionInfo *detailSection = nullptr;
  const SectionInfo *closingSection = nullptr;
  const SectionInfo *footerSection = nullptr;
  const SectionInfo *leadingSection = nullptr;
  const SectionInfo *trailingSection = nullptr;
  std::uint16_t groupCount = 0;
  std::uint16_t openGroupCount = 0;
  GroupTable groupSections;
  std::uint32_t recordCount = 0;
  std::uint16_t lineHasText = 0;
  std::uint16_t detailsHidden = 0;
  // The text in front of the next field, and whether an empty value is all
  // the line holds.
  LineState line_;

 private:
  // The kind, source, comma rule and shape rule of a field, from the job's
  // settings and options.
  PlannedField planField(const FieldItem *field) const;
  // One field whose members are checked and which is not skipped, in the
  // job's form.
  template <FieldForm Form>
  std::uint16_t writePlannedField(const PlannedField &planned);
  std::uint16_t fetchValue(const PlannedField &planned, const FormattedText *&value) const;
  template <FieldForm Form>
  std::uint16_t putFetchedValue(const PlannedField &planned, const FormattedText *value);
  // The same in a joined form, into the line as `held` holds it.
  template <FieldForm Form, typename Held>
  std::uint16_t putHeldValue(Held &held, const PlannedField &planned, const FormattedText *value);
  template <FieldForm Form, typename Held>
  std::uint16_t putHeldValueOutOfLine(Held &held, const PlannedField &planned,
                                      const FormattedText *value);
  // Checks the records the walk will visit and plans them; no plan when a
  // check fails or the heap refuses its room.
  void makePlan();
  // One record from the plan: its sections in line order, each announced
  // and its fields written, in the job's form.
  template <FieldForm Form, typename Held>
  std::uint16_t writePlannedRecord(std::uint16_t levelsEnded, std::uint16_t closingFlag);
  std::uint16_t walkPlan(std::uint16_t levelsEnded, std::uint16_t closingFlag);
  // One record's sections in line order, each through processSection.
  std::uint16_t walkRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag);
  std::uint16_t writeRecord(std::uint16_t groupsEnded, std::uint16_t closingFlag);
  // Hidden details and no group ending here: only summaries appear, so the
  // record writes nothing, although its detail section is still announced.
  bool skipsSummary(std::uint16_t groupsEnded) const {
    return detailsHidden != 0 && groupsEnded == 0 && groupCount != 0;
  }

  void pendLineStart() { line_.start(); }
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
  ShapeRule emptyFieldRule_;
  // The shape rules of grid cells by kind, for the kinds up to the last one
  // the interface names; fixed for the job.
  static constexpr std::uint16_t CellRuleKinds = RPX_KIND_MEMO + 1;
  ShapeRule cellRules_[CellRuleKinds];
  JobOutput output_;
  // The job's form of field writes.
  FieldForm fieldForm_ = FieldForm::General;
  // The joined forms hold the line as a HeldByteLine: single-byte framing
  // and no line start text.
  bool byteLine_ = false;
  JobPlan plan_;
};

}  // namespace sepfmt::engine
