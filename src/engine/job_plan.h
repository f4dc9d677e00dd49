// A record-mode job's walk, checked once at its start. The report's records
// stay valid and unchanged while the instance lives, so every section the
// walk visits, its objects and its fields can be checked when the job
// starts; a plan holds what the walk would find, in line order: each
// section, whether its objects are written and how often, and each field
// that is not skipped with its kind, source, comma rule and shape rule
// decided. A report that fails any check has no plan, and its records take
// the full walk, which meets the fault where it lies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/comma_rule.h"
#include "engine/field_writer.h"
#include "sepfmt/rpx.h"

namespace sepfmt::engine {

// Where a field's text comes from.
enum class ValueSource : std::uint8_t {
  ReportText,    // getReportText
  NumberFormat,  // getFieldValue, then formatValue with the plug-in's NumberFormatSpec
  DateFormat,    // getFieldValue, then formatValue with the plug-in's DateFormatSpec
};

struct PlannedField {
  const FieldItem *field;
  std::uint16_t kind;
  ValueSource source;
  CommaRule rule;
  ShapeRule shape;
};

// Where a section's atBoundary comes from, record by record.
enum class SectionBoundary : std::uint8_t {
  FirstRecord,  // the leading and header sections: the job's first record
  GroupLevel,   // a group header or footer: its level above the groups open
  Detail,       // always at its boundary; the groups open change around it
  ClosingFlag,  // the closing, footer and trailing sections: the record's flag
};

struct PlannedSection {
  const SectionInfo *section;  // null: the report has none here
  std::uint16_t repetitions;   // the detail section's count, else 1; 0 when it is not visible
  std::uint16_t firstField;
  std::uint16_t fieldCount;
  SectionBoundary boundary;
  std::uint16_t level;  // of a group section
};

// The sections of a record in line order: leading, header, the group
// headers of levels 1 up, detail, the group footers of the top level down,
// closing, footer, trailing.
struct LinePositions {
  std::uint16_t groupCount;
  static constexpr std::size_t Leading = 0;
  static constexpr std::size_t Header = 1;
  std::size_t groupHeader(std::uint32_t level) const { return 1 + level; }
  std::size_t detail() const { return 2 + std::size_t{groupCount}; }
  std::size_t groupFooter(std::uint32_t level) const {
    return 3 + 2 * std::size_t{groupCount} - level;
  }
  std::size_t closing() const { return 3 + 2 * std::size_t{groupCount}; }
  std::size_t footer() const { return 4 + 2 * std::size_t{groupCount}; }
  std::size_t trailing() const { return 5 + 2 * std::size_t{groupCount}; }
  std::size_t count() const { return 6 + 2 * std::size_t{groupCount}; }
};

// The plan's storage, inside the instance: a job's start asks the heap for
// nothing more, and a report larger than the room takes the full walk.
class JobPlan {
 public:
  static constexpr std::size_t MostSections = 6 + 2 * 16;  // up to 16 group levels
  static constexpr std::size_t MostFields = 256;

  // Whether the plan has room for `sections` sections and `fields` fields.
  static bool fits(std::size_t sections, std::size_t fields) {
    return sections <= MostSections && fields <= MostFields;
  }
  void discard() {
    ready_ = false;
    stepCount_ = 0;
  }
  // Set once the plan is complete; only a ready plan is walked.
  void markReady() { ready_ = true; }
  bool ready() const { return ready_; }

  PlannedSection &section(std::size_t position) { return sections_[position]; }
  const PlannedSection &section(std::size_t position) const { return sections_[position]; }
  PlannedField &field(std::size_t index) { return fields_[index]; }
  const PlannedField *fields() const { return fields_; }

  // The sections a record visits, in line order: every one the report has.
  void addStep(const PlannedSection &section) { steps_[stepCount_++] = section; }
  const PlannedSection *steps() const { return steps_; }
  const PlannedSection *stepsEnd() const { return steps_ + stepCount_; }

  // The host's callbacks and context the plan's walk calls, taken at the
  // job's start.
  struct Calls {
    RpxBeginSection beginSection;
    RpxEndSection endSection;
    RpxGetReportText getReportText;
    void *context;
  };
  Calls calls{};

 private:
  PlannedSection sections_[MostSections];
  PlannedSection steps_[MostSections];
  std::size_t stepCount_ = 0;
  PlannedField fields_[MostFields];
  bool ready_ = false;
};

}  // namespace sepfmt::engine
