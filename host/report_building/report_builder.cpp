/*
 * Builds in memory the linked records that describe a report to the plug-in, as callers add
 * sections, objects, fields and cell lists one by one. Stores of unique_ptr own these parts, while
 * separate arrays of plain pointers, which may hold null entries, are what the records point to.
 * Values are handed out as integer references and texts as pointers to kept copies. Lookups lead
 * from a field record or a value reference back to its text, so records and references are valid
 * only while the builder lives.
 */
#include "host/report_building/report_builder.h"

#include <stdexcept>

namespace sepfmt::host {

namespace {

// The plug-in reads every count of the host records in 16 bits: an array
// with more entries cannot be described, so the builder refuses it.
std::uint16_t recordCount(std::size_t count) {
  if (count > 0xFFFF)
    throw std::length_error("ReportBuilder: more than 65,535 entries in one array");
  return static_cast<std::uint16_t>(count);
}

}  // namespace

// ---- MemoryField ----------------------------------------------------------

MemoryField::MemoryField(ReportBuilder &owner, std::uint16_t kind, const TextParts &reportText)
    : owner_(owner) {
  valueInfo_.size = sizeof valueInfo_;
  valueInfo_.kind = kind;
  item_.size = sizeof item_;
  // The item points at other members of this same object, so a MemoryField must stay at its
  // address once built; newField holds it through a unique_ptr.
  item_.auxData = &auxData_;
  item_.formatSpec = &formatSpec_;
  item_.valueInfo = &valueInfo_;
  // The report text and the value start out equal but are separate copies, so changing one later
  // leaves the other as it was.
  reportText_ = owner_.makeText(reportText);
  value_ = owner_.makeValue(reportText);
}

MemoryField &MemoryField::reportText(const TextParts &parts) {
  reportText_ = owner_.makeText(parts);
  reportTextNull_ = false;
  return *this;
}

MemoryField &MemoryField::formattedText(const TextParts &parts) {
  // The value reference stays the same, so a cell that shares this field's value gets the new text
  // too.
  owner_.setValueText(value_, parts);
  return *this;
}

MemoryField &MemoryField::nullReportText() {
  // The stored text is kept and only hidden by the flag; a later call of reportText clears the
  // flag.
  reportTextNull_ = true;
  return *this;
}

MemoryField &MemoryField::nullFormattedText() {
  owner_.setValueNull(value_);
  return *this;
}

MemoryField &MemoryField::skip(std::uint16_t flag) {
  item_.skip = flag;
  return *this;
}

MemoryField &MemoryField::formatNumber(std::uint32_t number) {
  formatSpec_.formatNumber = number;
  return *this;
}

const FormattedText *MemoryField::reportTextRecord() const {
  return reportTextNull_ ? nullptr : &reportText_;
}

// ---- MemoryObject ---------------------------------------------------------

MemoryField &MemoryObject::field(std::uint16_t kind, const TextParts &reportText) {
  MemoryField &added = owner_.newField(kind, reportText);
  fields_.push_back(added.item());
  record_.fieldCount = recordCount(fields_.size());
  // Set again after each push because the vector may have moved its entries to a new block, and
  // the old pointer would dangle. The arrays of objects, rows and sections are handled the same
  // way.
  record_.fields = fields_.data();
  return added;
}

MemoryObject &MemoryObject::nullField() {
  // A null entry counts as a field, so the count and the array still agree.
  fields_.push_back(nullptr);
  record_.fieldCount = recordCount(fields_.size());
  record_.fields = fields_.data();
  return *this;
}

MemoryObject &MemoryObject::auxItems(std::uint16_t count) {
  // At least one entry is allocated so that the record's pointer is not null for a count of 0. A
  // new call replaces the earlier entries with zeros.
  auxItems_.assign(count == 0 ? 1 : count, 0);
  record_.auxCount = count;
  record_.auxItems = auxItems_.data();
  return *this;
}

// ---- MemorySection --------------------------------------------------------

MemorySection::MemorySection(ReportBuilder &owner, std::uint16_t kind, std::uint16_t areaNumber)
    : owner_(owner) {
  area_.size = sizeof area_;
  area_.number = areaNumber;
  display_.size = sizeof display_;
  display_.visible = 1;
  record_.size = sizeof record_;
  record_.kind = kind;
  // The area and the display are members of this section, so later calls of visible and areaNumber
  // show through the record without linking it again.
  record_.area = &area_;
  record_.display = &display_;
}

MemoryObject &MemorySection::object() {
  MemoryObject &added = owner_.newObject();
  objects_.push_back(added.object());
  record_.objectCount = recordCount(objects_.size());
  record_.objects = objects_.data();
  return added;
}

MemorySection &MemorySection::nullObject() {
  objects_.push_back(nullptr);
  record_.objectCount = recordCount(objects_.size());
  record_.objects = objects_.data();
  return *this;
}

MemoryField &MemorySection::field(std::uint16_t kind, const TextParts &reportText) {
  // Each call opens a new object, so two calls give two objects of one field. To put several
  // fields together, call field on one object.
  return object().field(kind, reportText);
}

MemorySection &MemorySection::visible(std::uint16_t flag) {
  display_.visible = flag;
  return *this;
}

MemorySection &MemorySection::areaNumber(std::uint16_t number) {
  area_.number = number;
  return *this;
}

// ---- MemoryCellRow and MemoryCellList -------------------------------------

MemoryCellRow::MemoryCellRow(ReportBuilder &owner, std::uint16_t columnCount)
    : owner_(owner),
      cells_(columnCount == 0 ? 1 : columnCount, nullptr),
      columnCount_(columnCount) {
  record_.size = sizeof record_;
  // The array keeps its length for the life of the row, so this pointer is set once. Columns that
  // are not filled stay null.
  record_.cells = cells_.data();
}

MemoryCellRow &MemoryCellRow::setNext(const CellItem *item) {
  // Cells fill from column 0 upwards, one for each call. With 3 columns a fourth call throws, as
  // it would write past the end of the array.
  if (nextColumn_ >= columnCount_) {
    throw std::logic_error("MemoryCellRow: more cells than the list has columns");
  }
  cells_[nextColumn_++] = item;
  return *this;
}

MemoryCellRow &MemoryCellRow::cell(const MemoryField &field) {
  CellItem &item = items_.emplace_back();
  item.size = sizeof item;
  item.field = field.item();
  // Shares the field's own value, while the overload that takes a text makes a separate value for
  // this one cell.
  item.value = field.value();
  return setNext(&item);
}

MemoryCellRow &MemoryCellRow::cell(const MemoryField &field, const TextParts &formatted) {
  CellItem &item = items_.emplace_back();
  item.size = sizeof item;
  item.field = field.item();
  item.value = owner_.makeValue(formatted);
  return setNext(&item);
}

MemoryCellRow &MemoryCellRow::emptyCell() {
  return setNext(nullptr);
}

CellItem &MemoryCellRow::cellRecord(std::uint16_t column) {
  if (column >= columnCount_ || cells_[column] == nullptr) {
    throw std::logic_error("MemoryCellRow: no cell in this column");
  }
  // The const can be cast away because the non-null entries point into items_, whose elements are
  // not const.
  return const_cast<CellItem &>(*cells_[column]);
}

MemoryCellList::MemoryCellList(ReportBuilder &owner, std::uint16_t columnCount) : owner_(owner) {
  record_.size = sizeof record_;
  record_.columnCount = columnCount;
}

MemoryCellRow &MemoryCellList::row() {
  // The width comes from the list's record, so the new row has as many columns as the list
  // declares.
  rowStore_.push_back(
      std::unique_ptr<MemoryCellRow>(new MemoryCellRow(owner_, record_.columnCount)));
  rows_.push_back(rowStore_.back()->row());
  record_.rowCount = recordCount(rows_.size());
  record_.rows = rows_.data();
  return *rowStore_.back();
}

MemoryCellList &MemoryCellList::nullRow() {
  rows_.push_back(nullptr);
  record_.rowCount = recordCount(rows_.size());
  record_.rows = rows_.data();
  return *this;
}

// ---- ReportBuilder --------------------------------------------------------

ReportBuilder::ReportBuilder(std::uint16_t mode, std::uint16_t groupCount) {
  record_.size = sizeof record_;
  record_.mode = mode;
  record_.groupCount = groupCount;
}

ReportBuilder::~ReportBuilder() = default;

ReportBuilder &ReportBuilder::mode(std::uint16_t mode) {
  record_.mode = mode;
  return *this;
}

ReportBuilder &ReportBuilder::groupCount(std::uint16_t count) {
  record_.groupCount = count;
  return *this;
}

MemorySection &ReportBuilder::section(std::uint16_t kind, std::uint16_t areaNumber) {
  // The store owns the section and sections_ holds only the address of its record, so the returned
  // reference stays valid as more sections are added.
  sectionStore_.push_back(
      std::unique_ptr<MemorySection>(new MemorySection(*this, kind, areaNumber)));
  sections_.push_back(sectionStore_.back()->info());
  record_.sectionCount = recordCount(sections_.size());
  record_.sections = sections_.data();
  return *sectionStore_.back();
}

MemorySection &ReportBuilder::detail(std::uint16_t repetitions) {
  // For the detail section the area number carries the repeat count; for group headers and footers
  // it carries the level.
  return section(DetailSection, repetitions);
}

MemorySection &ReportBuilder::groupHeader(std::uint16_t level) {
  return section(GroupHeader, level);
}

MemorySection &ReportBuilder::groupFooter(std::uint16_t level) {
  return section(GroupFooter, level);
}

ReportBuilder &ReportBuilder::nullSection() {
  sections_.push_back(nullptr);
  record_.sectionCount = recordCount(sections_.size());
  record_.sections = sections_.data();
  return *this;
}

MemoryCellList &ReportBuilder::cellList(std::uint16_t columnCount) {
  cellListStore_.push_back(std::unique_ptr<MemoryCellList>(new MemoryCellList(*this, columnCount)));
  // Cell lists are not linked into the report's record here. cellListAt finds them by their order
  // of creation, in which a null list also takes an index.
  cellLists_.push_back(cellListStore_.back().get());
  return *cellListStore_.back();
}

ReportBuilder &ReportBuilder::nullCellList() {
  cellLists_.push_back(nullptr);
  return *this;
}

bool ReportBuilder::knowsField(const FieldItem *field) const {
  return fieldsByItem_.count(field) != 0;
}

const FormattedText *ReportBuilder::reportTextOf(const FieldItem *field) const {
  const auto found = fieldsByItem_.find(field);
  // Null means an unknown field or one whose text was set to null; knowsField tells the two apart.
  return found == fieldsByItem_.end() ? nullptr : found->second->reportTextRecord();
}

std::uintptr_t ReportBuilder::valueOf(const FieldItem *field) const {
  const auto found = fieldsByItem_.find(field);
  // 0 can stand for an unknown field because a reference is the address of a slot.
  return found == fieldsByItem_.end() ? 0 : found->second->value();
}

bool ReportBuilder::knowsValue(std::uintptr_t value) const {
  return valuesByReference_.count(value) != 0;
}

const FormattedText *ReportBuilder::formattedTextOf(std::uintptr_t value) const {
  const auto found = valuesByReference_.find(value);
  // An unknown reference and a null value both give null; knowsValue tells them apart.
  if (found == valuesByReference_.end() || found->second->isNull) return nullptr;
  return &found->second->text;
}

const CellList *ReportBuilder::cellListAt(std::size_t index) const {
  if (index >= cellLists_.size() || cellLists_[index] == nullptr) return nullptr;
  return cellLists_[index]->list();
}

std::uintptr_t ReportBuilder::makeValue(const TextParts &parts) {
  ValueSlot &slot = valueStore_.emplace_back();
  slot.text = makeText(parts);
  // The slot's address is the reference, so slots must stay in place as the store grows. Lookups
  // go through the map, so an unknown number is not followed as a pointer.
  const auto reference = reinterpret_cast<std::uintptr_t>(&slot);
  valuesByReference_.emplace(reference, &slot);
  return reference;
}

ReportBuilder::ValueSlot &ReportBuilder::slotOf(std::uintptr_t value) {
  const auto found = valuesByReference_.find(value);
  if (found == valuesByReference_.end()) {
    throw std::logic_error("ReportBuilder: not a value of this report");
  }
  return *found->second;
}

void ReportBuilder::setValueText(std::uintptr_t value, const TextParts &parts) {
  ValueSlot &slot = slotOf(value);
  slot.text = makeText(parts);
  // A new text ends the null state that setValueNull set.
  slot.isNull = false;
}

void ReportBuilder::setValueNull(std::uintptr_t value) {
  slotOf(value).isNull = true;
}

const char *ReportBuilder::keep(const char *text) {
  // A null part stays null, which differs from an empty text. Copies are added and not removed
  // here, so pointers to a replaced text still work. They must not move either, since a short
  // string may hold its characters inside itself.
  if (text == nullptr) return nullptr;
  return texts_.emplace_back(text).c_str();
}

FormattedText ReportBuilder::makeText(const TextParts &parts) {
  FormattedText text{};
  text.size = sizeof text;
  text.part1 = keep(parts.part1);
  text.part2 = keep(parts.part2);
  text.text = keep(parts.text);
  text.part4 = keep(parts.part4);
  text.part5 = keep(parts.part5);
  return text;
}

MemoryField &ReportBuilder::newField(std::uint16_t kind, const TextParts &reportText) {
  fieldStore_.push_back(std::unique_ptr<MemoryField>(new MemoryField(*this, kind, reportText)));
  MemoryField &added = *fieldStore_.back();
  // Entered under the item's address so that a field can be found again from its record alone.
  fieldsByItem_.emplace(added.item(), &added);
  return added;
}

MemoryObject &ReportBuilder::newObject() {
  objectStore_.push_back(std::unique_ptr<MemoryObject>(new MemoryObject(*this)));
  return *objectStore_.back();
}

}  // namespace sepfmt::host
