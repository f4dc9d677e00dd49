/*
 * Builds the section and field records a plug-in sees from a report model, and finds the way back
 * from a record to the host's own data. Sections are found again by address, fields by the number
 * in their format record, which is their index in fields_. The host fields point into the model,
 * so it must outlive this object.
 */
#include "host/driver/host_report.h"

#include <limits>

#include "host/core/host_error.h"
#include "sepfmt/rpx.h"

namespace sepfmt::host {

HostReport::HostReport(const ReportModel &model)
    : model_(model),
      builder_(model.gridMode ? GridMode : 0, static_cast<std::uint16_t>(model.groups.size())) {
  std::size_t lastDetail = NoSection;
  std::vector<MemorySection *> sections;
  for (std::size_t i = 0; i < model.sections.size(); ++i) {
    const SectionModel &section = model.sections[i];
    MemorySection &built =
        builder_.section(section.kind, section.number).visible(section.visible ? 1 : 0);
    // Sections without fields are entered as well, before they are skipped below, so that the
    // indexes stay those of the model.
    sections_[built.info()] = i;
    sectionRecords_.push_back(built.info());
    sections.push_back(&built);
    // With several detail sections, the last one gets the grid's fields.
    if (section.kind == DetailSection) lastDetail = i;
    if (section.fields.empty()) continue;
    MemoryObject &object = built.object();
    for (const FieldModel &field : section.fields) addField(object, field, i, CellRole::None);
  }
  if (model.gridMode) {
    if (lastDetail == NoSection)
      fail(ErrorKind::Report, model.path + ": a grid report needs a detail section for its grid");
    addGridFields(*sections[lastDetail]);
  }
}

void HostReport::addField(MemoryObject &object, const FieldModel &field, std::size_t section,
                          CellRole cell) {
  if (fields_.size() > std::numeric_limits<std::uint32_t>::max())
    fail(ErrorKind::Report, model_.path + ": the report has more fields than a host can number");
  MemoryField &built = object.field(field.kind)
                           .skip(field.skip ? 1 : 0)
                           .formatNumber(static_cast<std::uint32_t>(fields_.size()));
  const bool boundaryOnly = section != NoSection && model_.sections[section].boundaryOnly;
  const NumberStyle &number = field.format.number;
  constexpr int DigitsOfAThousandsGroup = 3;
  // For example 1.234 shown as "1,234" reads as one thousand two hundred thirty-four where the
  // comma separates thousands.
  const bool decimalComma = categoryOf(field.kind) == ValueCategory::Number &&
                            number.decimals == DigitsOfAThousandsGroup &&
                            number.decimalMark.find(',') != std::string::npos;
  fields_.push_back(HostField{&field, section, cell, boundaryOnly, built.item(), decimalComma});
}

void HostReport::addGridFields(MemorySection &detail) {
  const GridModel &grid = *model_.grid;
  auto textField = [this](const std::string &text) -> const FieldModel & {
    // The host fields keep pointers to these models, so they live in a deque, which does not move
    // them as more are added.
    FieldModel &field = cellModels_.emplace_back();
    field.source = FieldSource::Constant;
    field.kind = KindString;
    field.format = defaultFormat(KindString);
    field.constant = text;
    return field;
  };
  auto keyField = [this](std::size_t column) -> const FieldModel & {
    FieldModel &field = cellModels_.emplace_back();
    field.source = FieldSource::Column;
    field.column = column;
    field.kind = model_.columns[column].kind;
    field.format = model_.columns[column].format;
    return field;
  };
  MemoryObject &object = detail.object();
  // Every role but None gets a field, the total label even when the grid has none, so cellField
  // finds one for each of them. The value cell uses the grid's own model directly.
  const std::pair<CellRole, const FieldModel *> roles[] = {
      {CellRole::Corner, &textField(grid.corner)},
      {CellRole::RowKey, &keyField(grid.rowColumn)},
      {CellRole::ColumnKey, &keyField(grid.columnColumn)},
      {CellRole::Value, &grid.cell},
      {CellRole::TotalLabel, &textField(grid.totalLabel.value_or(""))},
  };
  for (const auto &[role, field] : roles) {
    // Taken before addField appends, so it is the index of the field about to be added.
    cellFields_[static_cast<int>(role)] = fields_.size();
    addField(object, *field, NoSection, role);
  }
}

const HostField *HostReport::field(const FieldItem *item) const {
  // The pointer is looked up before it is read through, since it may be one the host never made.
  if (item == nullptr || !builder_.knowsField(item)) return nullptr;
  const auto *spec = static_cast<const MemoryFormatSpec *>(item->formatSpec);
  if (spec == nullptr || spec->formatNumber >= fields_.size()) return nullptr;
  const HostField &field = fields_[spec->formatNumber];
  // The number alone is not enough: the entry must also hold this very item, or null is returned.
  return field.item == item ? &field : nullptr;
}

std::size_t HostReport::sectionIndex(const SectionInfo *section) const {
  const auto found = sections_.find(section);
  return found == sections_.end() ? NoSection : found->second;
}

const HostField &HostReport::cellField(CellRole role) const {
  return fields_[cellFields_[static_cast<int>(role)]];
}

}  // namespace sepfmt::host
