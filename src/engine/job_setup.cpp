// The two ends of a job and the section table built from the report.
#include <cstring>
#include <initializer_list>

#include "engine/export_format.h"
#include "engine/job_settings.h"
#include "engine/line_texts.h"
#include "locale/format_specs.h"
#include "platform/code_page.h"
#include "platform/heap.h"
#include "platform/profile.h"

namespace sepfmt::engine {
namespace {

constexpr std::uint16_t AtBoundary = 1;

bool isGroupKind(std::uint16_t kind) {
  return kind == GroupHeader || kind == GroupFooter;
}

}  // namespace

std::uint16_t ExportFormat::startJob(const JobServices *jobServices) {
  // The regional settings as the profile holds them now.
  platform::refreshProfile();
  locale::readNumberSettings();
  locale::readDateSettings();
  job = jobServices;
  openGroupCount = 0;
  recordCount = 0;
  // The settings change only with the options and the module's texts,
  // neither of which a job's calls touch.
  settings_ = makeJobSettings({
      .separator = separator_,
      .quote = quote_,
      .extensions = extensions_,
      .textByCharacter = platform::currentCodePage() != platform::CodePageWestern,
      .decimalComma = locale::localeState.job.numberFormatSpec.decimalChar == ',',
  });
  emptyFieldRule_ = emptyFieldRule(settings_);
  for (std::uint16_t kind = 0; kind < CellRuleKinds; ++kind) {
    cellRules_[kind] = shapeRuleOf(settings_, kind, ValuePath::Cell);
  }
  line_.lineStart = lineStart();
  line_.start();
  output_.bind(jobServices);
  plan_.discard();
  fieldForm_ = FieldForm::General;
  byteLine_ = false;
  std::uint16_t status = buildSectionTable();
  if (status != StatusOk) return status;
  status = output_.joinIfAsked(jobServices);
  if (status != StatusOk) return status;
  fieldForm_ = fieldFormOf(settings_, output_.joined());
  byteLine_ = settings_.byteFraming && line_.lineStart.empty();
  if (report->mode != GridMode) {
    makePlan();
    return StatusOk;
  }

  // Grid mode writes the opening sections once, here. In the usual form no
  // line end follows: their fields begin the first line, which the first
  // record continues. Under standard quoting they are a line of their own.
  lineHasText = 0;
  pendLineStart();
  if (leadingSection != nullptr) {
    status = processSection(leadingSection, AtBoundary);
    if (status != StatusOk) return output_.handOver(status);
  }
  status = processSection(headerSection, AtBoundary);
  if (status == StatusOk && gridLinesOwn()) status = endOpenLine();
  return output_.handOver(status);
}

std::uint16_t ExportFormat::endJob() {
  if (report != nullptr && report->mode == GridMode) {
    // The closing sections, once; they continue after the last record's line.
    // Under standard quoting they begin a line of their own and end it.
    if (gridLinesOwn()) startLine();
    std::uint16_t status = StatusOk;
    for (const SectionInfo *section : {closingSection, footerSection, trailingSection}) {
      if (section == nullptr) continue;
      status = processSection(section, AtBoundary);
      if (status != StatusOk) return output_.handOver(status);
    }
    if (gridLinesOwn()) status = endOpenLine();
    if (status != StatusOk) return output_.handOver(status);
  }
  // A job whose last bytes did not reach the host has not ended.
  const std::uint16_t status = output_.handOver(StatusOk);
  if (status != StatusOk) return status;
  job = nullptr;
  return StatusOk;
}

std::uint16_t ExportFormat::buildSectionTable() {
  leadingSection = nullptr;
  headerSection = nullptr;
  detailSection = nullptr;
  closingSection = nullptr;
  footerSection = nullptr;
  trailingSection = nullptr;
  if (job == nullptr || report == nullptr || report->sectionCount == 0 ||
      report->sections == nullptr) {
    return StatusNullPointer;
  }

  groupCount = report->groupCount;
  if (!groupSections.make(groupCount)) return StatusNoMemory;

  for (std::uint32_t index = 0; index < report->sectionCount; ++index) {
    const SectionInfo *section = report->sections[index];
    if (section == nullptr || section->display == nullptr) return StatusNullPointer;
    const std::uint16_t kind = section->kind;
    if ((kind == DetailSection || isGroupKind(kind)) && section->area == nullptr) {
      return StatusNullPointer;
    }
    switch (kind) {
      case LeadingSection:
        leadingSection = section;
        break;
      case HeaderSection:
        headerSection = section;
        break;
      case DetailSection:
        detailSection = section;
        break;
      case ClosingSection:
        closingSection = section;
        break;
      case FooterSection:
        footerSection = section;
        break;
      case TrailingSection:
        trailingSection = section;
        break;
      case GroupHeader:
      case GroupFooter: {
        const std::uint16_t level = section->area->number;
        if (level > groupCount) return StatusNullPointer;
        // Level 0 of a report without groups has no entry to go to.
        if (groupSections.entries() == nullptr) break;
        GroupSectionPair &pair = groupSections[level];
        (kind == GroupHeader ? pair.header : pair.footer) = section;
        break;
      }
      default:
        break;  // kinds of 8 and above are not ours
    }
  }

  for (std::uint32_t level = 1; level <= groupCount; ++level) {
    if (groupSections[level].header == nullptr || groupSections[level].footer == nullptr) {
      return StatusNullPointer;
    }
  }
  if (headerSection == nullptr || detailSection == nullptr || footerSection == nullptr) {
    return StatusNullPointer;
  }
  // Every build decides anew, so each job reflects its own report.
  detailsHidden = detailSection->display->visible == 0 ? 1 : 0;
  return StatusOk;
}

}  // namespace sepfmt::engine
