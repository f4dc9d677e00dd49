// A whole report built in memory: the ReportDescription with its sections,
// areas, displays, report objects, fields with their value kinds, and the
// cell grids a grid-mode host hands out, together with the texts a host
// answers for each field.
//
// The builder owns every record and text it makes; all of them keep their
// addresses for the builder's life, so the records can be handed to the
// plug-in while the report is still being extended. Every part returns a
// reference to itself for chaining, and offers `record()` for the raw host
// record, which a test may change to make the report inconsistent on
// purpose (a null display, a wrong count, a null member).
//
//   ReportBuilder report;                     // record mode, no groups
//   report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Title"));
//   report.detail().field(1, textOnly("1,234"));
//   report.section(FooterSection);
//
// The tests' recording host (tests/recording_host) answers a job from such a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/report_building/text_parts.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

class ReportBuilder;

// The field's own format record in the in-memory report. The plug-in hands
// it to formatValue on the grid path without reading it; its size tells it
// apart from the plug-in's NumberFormatSpec and DateFormatSpec.
struct MemoryFormatSpec {
  std::uint16_t size = sizeof(MemoryFormatSpec);
  std::uint32_t formatNumber = 0;  // free for the host's own use
};

// One field: its FieldItem, ValueInfo, aux data and format record, the text
// getReportText answers, and its value, whose text formatValue answers.
class MemoryField {
 public:
  MemoryField(const MemoryField &) = delete;
  MemoryField &operator=(const MemoryField &) = delete;

  // What getReportText hands back. Null parts stay null.
  MemoryField &reportText(const TextParts &parts);
  // What formatValue hands back for the field's value (by default the same
  // parts as the report text the field was made with).
  MemoryField &formattedText(const TextParts &parts);
  // getReportText (formatValue) answers 0 with a null FormattedText.
  MemoryField &nullReportText();
  MemoryField &nullFormattedText();
  MemoryField &skip(std::uint16_t flag = 1);
  MemoryField &formatNumber(std::uint32_t number);

  const FieldItem *item() const { return &item_; }
  FieldItem &record() { return item_; }
  ValueInfo &valueInfo() { return valueInfo_; }
  // The reference getFieldValue answers; formatValue accepts it.
  std::uintptr_t value() const { return value_; }
  // The text getReportText answers, or null.
  const FormattedText *reportTextRecord() const;

 private:
  friend class ReportBuilder;
  MemoryField(ReportBuilder &owner, std::uint16_t kind, const TextParts &reportText);

  ReportBuilder &owner_;
  FieldItem item_{};
  ValueInfo valueInfo_{};
  MemoryFormatSpec formatSpec_{};
  unsigned char auxData_ = 0;
  FormattedText reportText_{};
  bool reportTextNull_ = false;
  std::uintptr_t value_ = 0;
};

// One report object: its fields in order and an aux array of its own.
class MemoryObject {
 public:
  MemoryObject(const MemoryObject &) = delete;
  MemoryObject &operator=(const MemoryObject &) = delete;

  // Adds a field of the value kind; formatValue answers the same parts
  // unless the field is given a formatted text of its own.
  MemoryField &field(std::uint16_t kind, const TextParts &reportText = {});
  // Adds a null entry to the field array.
  MemoryObject &nullField();
  // Gives the object an aux array of `count` entries (never read).
  MemoryObject &auxItems(std::uint16_t count);

  const ReportObject *object() const { return &record_; }
  ReportObject &record() { return record_; }

 private:
  friend class ReportBuilder;
  explicit MemoryObject(ReportBuilder &owner) : owner_(owner) { record_.size = sizeof record_; }

  ReportBuilder &owner_;
  ReportObject record_{};
  std::vector<const FieldItem *> fields_;
  std::vector<unsigned char> auxItems_;
};

// One section with its area, display and objects. Every section has an
// AreaInfo (group level or repetition count) and a visible SectionDisplay.
class MemorySection {
 public:
  MemorySection(const MemorySection &) = delete;
  MemorySection &operator=(const MemorySection &) = delete;

  MemoryObject &object();
  // Adds a null entry to the object array.
  MemorySection &nullObject();
  // A new object holding one field of the kind: the usual case.
  MemoryField &field(std::uint16_t kind, const TextParts &reportText = {});
  MemorySection &visible(std::uint16_t flag);
  MemorySection &areaNumber(std::uint16_t number);

  const SectionInfo *info() const { return &record_; }
  SectionInfo &record() { return record_; }
  AreaInfo &area() { return area_; }
  SectionDisplay &display() { return display_; }

 private:
  friend class ReportBuilder;
  MemorySection(ReportBuilder &owner, std::uint16_t kind, std::uint16_t areaNumber);

  ReportBuilder &owner_;
  SectionInfo record_{};
  AreaInfo area_{};
  SectionDisplay display_{};
  std::vector<const ReportObject *> objects_;
};

// One row of a cell grid: a fixed number of cells, empty (null) until set.
class MemoryCellRow {
 public:
  MemoryCellRow(const MemoryCellRow &) = delete;
  MemoryCellRow &operator=(const MemoryCellRow &) = delete;

  // Sets the next cell to the field with the field's own value.
  MemoryCellRow &cell(const MemoryField &field);
  // Sets the next cell to the field with a value of its own, whose text
  // formatValue answers.
  MemoryCellRow &cell(const MemoryField &field, const TextParts &formatted);
  // Leaves the next cell empty (a null entry).
  MemoryCellRow &emptyCell();

  const CellRow *row() const { return &record_; }
  CellRow &record() { return record_; }
  // The cell record of a column that was set (its reserved words may be changed).
  CellItem &cellRecord(std::uint16_t column);

 private:
  friend class MemoryCellList;
  MemoryCellRow(ReportBuilder &owner, std::uint16_t columnCount);
  MemoryCellRow &setNext(const CellItem *item);

  ReportBuilder &owner_;
  CellRow record_{};
  std::vector<const CellItem *> cells_;
  std::deque<CellItem> items_;
  std::uint16_t columnCount_;
  std::uint16_t nextColumn_ = 0;
};

// A cell grid of a fixed column count.
class MemoryCellList {
 public:
  MemoryCellList(const MemoryCellList &) = delete;
  MemoryCellList &operator=(const MemoryCellList &) = delete;

  MemoryCellRow &row();
  // Adds a null entry to the row array.
  MemoryCellList &nullRow();

  const CellList *list() const { return &record_; }
  CellList &record() { return record_; }

 private:
  friend class ReportBuilder;
  MemoryCellList(ReportBuilder &owner, std::uint16_t columnCount);

  ReportBuilder &owner_;
  CellList record_{};
  std::vector<const CellRow *> rows_;
  std::deque<std::unique_ptr<MemoryCellRow>> rowStore_;
};

class ReportBuilder {
 public:
  explicit ReportBuilder(std::uint16_t mode = 0, std::uint16_t groupCount = 0);
  ReportBuilder(const ReportBuilder &) = delete;
  ReportBuilder &operator=(const ReportBuilder &) = delete;
  ~ReportBuilder();

  ReportBuilder &mode(std::uint16_t mode);
  ReportBuilder &groupCount(std::uint16_t count);

  // Appends a section of any kind (8 and above included) to the section
  // array; `areaNumber` is the group level or the repetition count.
  MemorySection &section(std::uint16_t kind, std::uint16_t areaNumber = 0);
  MemorySection &detail(std::uint16_t repetitions = 1);
  MemorySection &groupHeader(std::uint16_t level);
  MemorySection &groupFooter(std::uint16_t level);
  // Appends a null entry to the section array.
  ReportBuilder &nullSection();

  // Grid mode: the lists getCellList hands out, the first for its first call,
  // the next for the next call. A null list answers 0 with no list.
  MemoryCellList &cellList(std::uint16_t columnCount);
  ReportBuilder &nullCellList();

  const ReportDescription *report() const { return &record_; }
  ReportDescription &record() { return record_; }

  // Look-ups for a host answering the plug-in's callbacks.
  bool knowsField(const FieldItem *field) const;
  const FormattedText *reportTextOf(const FieldItem *field) const;
  std::uintptr_t valueOf(const FieldItem *field) const;
  bool knowsValue(std::uintptr_t value) const;
  const FormattedText *formattedTextOf(std::uintptr_t value) const;
  // Null for a null list or an index beyond the lists made.
  const CellList *cellListAt(std::size_t index) const;

  // A new value reference whose formatted text is `parts`.
  std::uintptr_t makeValue(const TextParts &parts);
  void setValueText(std::uintptr_t value, const TextParts &parts);
  void setValueNull(std::uintptr_t value);

 private:
  friend class MemoryField;
  friend class MemoryObject;
  friend class MemorySection;
  friend class MemoryCellRow;
  friend class MemoryCellList;

  struct ValueSlot {
    FormattedText text{};
    bool isNull = false;
  };
  ValueSlot &slotOf(std::uintptr_t value);

  // A stable copy of the text, or null for null.
  const char *keep(const char *text);
  FormattedText makeText(const TextParts &parts);
  MemoryField &newField(std::uint16_t kind, const TextParts &reportText);
  MemoryObject &newObject();

  ReportDescription record_{};
  std::vector<const SectionInfo *> sections_;
  std::deque<std::string> texts_;
  std::deque<std::unique_ptr<MemorySection>> sectionStore_;
  std::deque<std::unique_ptr<MemoryObject>> objectStore_;
  std::deque<std::unique_ptr<MemoryField>> fieldStore_;
  std::deque<ValueSlot> valueStore_;
  std::deque<std::unique_ptr<MemoryCellList>> cellListStore_;
  std::vector<const MemoryCellList *> cellLists_;
  std::unordered_map<const FieldItem *, const MemoryField *> fieldsByItem_;
  std::unordered_map<std::uintptr_t, ValueSlot *> valuesByReference_;
};

}  // namespace sepfmt::host
