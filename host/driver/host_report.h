// The host records of a report model, built with the in-memory report
// builder: one section per section of the model, its fields in one report
// object, and in a grid report the fields of the grid's cells in an object
// of the detail section (a grid report's detail writes cells, not objects).
// Each FieldItem leads back to the host's field through the number in its
// format record.
#pragma once

#include <cstddef>
#include <deque>
#include <unordered_map>
#include <vector>

#include "host/report/report_model.h"
#include "host/report_building/report_builder.h"

namespace sepfmt::host {

inline constexpr std::size_t NoSection = static_cast<std::size_t>(-1);

// What a cell of the grid shows.
enum class CellRole { None, Corner, RowKey, ColumnKey, Value, TotalLabel };

struct HostField {
  const FieldModel *model = nullptr;
  std::size_t section = NoSection;  // index into the model's sections; NoSection for cells
  CellRole cell = CellRole::None;
  bool boundaryOnly = false;  // its section shows values at boundaries only
  const FieldItem *item = nullptr;
  // A number its report shows with a decimal comma and three decimals: under
  // regional settings with a decimal point, that comma reads as a thousands
  // separator.
  bool decimalCommaLikeThousands = false;
};

class HostReport {
 public:
  explicit HostReport(const ReportModel &model);
  HostReport(const HostReport &) = delete;
  HostReport &operator=(const HostReport &) = delete;

  const ReportModel &model() const { return model_; }
  const ReportDescription &description() const { return *builder_.report(); }

  // Null for a pointer the host never handed out.
  const HostField *field(const FieldItem *item) const;
  const std::vector<HostField> &fields() const { return fields_; }
  // The model's index of a section record; NoSection for one the host never made.
  std::size_t sectionIndex(const SectionInfo *section) const;
  // The section record of a model's section.
  const SectionInfo *sectionRecord(std::size_t index) const { return sectionRecords_[index]; }
  // The field of a grid cell role (grid reports only).
  const HostField &cellField(CellRole role) const;

 private:
  void addField(MemoryObject &object, const FieldModel &field, std::size_t section, CellRole cell);
  void addGridFields(MemorySection &detail);

  const ReportModel &model_;
  ReportBuilder builder_;
  std::vector<HostField> fields_;
  std::deque<FieldModel> cellModels_;
  std::unordered_map<const SectionInfo *, std::size_t> sections_;
  std::vector<const SectionInfo *> sectionRecords_;  // per model section
  std::size_t cellFields_[6] = {};
};

}  // namespace sepfmt::host
