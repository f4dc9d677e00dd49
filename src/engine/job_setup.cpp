// The two ends of a job and the section table built from the report.
#include <cstring>

#include "engine/export_format.h"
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

// The framing texts of the job, measured once: they change only with the
// options and the module's texts, neither of which a job's calls touch.
void measureFramingTexts(ExportFormat &format) {
  format.lineStartPiece = lineStart();
  format.lineStartLength = std::strlen(format.lineStartPiece);
  format.separatorLength = std::strlen(format.separator);
  format.quoteLength = std::strlen(format.quote);
  format.readerForms = format.extensions & (RPX_OPTION_STANDARD_QUOTING | RPX_OPTION_FORMULA_GUARD);
  format.textByCharacter = platform::currentCodePage() != platform::CodePageWestern;
  format.lfLineEnds = (format.extensions & RPX_OPTION_LF_LINE_ENDS) != 0;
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
  measureFramingTexts(*this);
  output.bind(jobServices);
  std::uint16_t status = buildSectionTable();
  if (status != StatusOk) return status;
  status = output.joinIfAsked(jobServices);
  if (status != StatusOk) return status;
  if (report->mode != GridMode) return StatusOk;

  // Grid mode writes the opening sections once, here. No line end follows:
  // their fields begin the first line, which the first record continues.
  pendLineStart();
  if (leadingSection != nullptr) {
    status = processSection(leadingSection, AtBoundary);
    if (status != StatusOk) return output.handOver(status);
  }
  return output.handOver(processSection(headerSection, AtBoundary));
}

std::uint16_t ExportFormat::endJob() {
  if (report != nullptr && report->mode == GridMode) {
    // The closing sections, once; they continue after the last record's line.
    std::uint16_t status = StatusOk;
    if (closingSection != nullptr) {
      status = processSection(closingSection, AtBoundary);
      if (status != StatusOk) return output.handOver(status);
    }
    status = processSection(footerSection, AtBoundary);
    if (status != StatusOk) return output.handOver(status);
    if (trailingSection != nullptr) {
      status = processSection(trailingSection, AtBoundary);
      if (status != StatusOk) return output.handOver(status);
    }
  }
  // A job whose last bytes did not reach the host has not ended.
  const std::uint16_t status = output.handOver(StatusOk);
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
  platform::heapFree(groupSections);
  groupSections = nullptr;
  if (groupCount != 0) {
    const std::size_t tableSize = (std::size_t{groupCount} + 1) * sizeof(GroupSectionPair);
    groupSections = static_cast<GroupSectionPair *>(platform::heapAlloc(tableSize));
    if (groupSections == nullptr) return StatusNoMemory;
    std::memset(groupSections, 0, tableSize);
  }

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
        if (groupSections == nullptr) break;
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
