// Construction, destruction and the accessors of the two format options.
#include "engine/export_format.h"

#include <cstring>

#include "engine/line_texts.h"
#include "platform/heap.h"
#include "sepfmt/rpx_options.h"

namespace sepfmt::engine {
namespace {

// Copies a text into an instance buffer, cut to 16 characters; a missing
// text is empty.
void copyModuleText(char (&buffer)[TextBufferSize], const char *text) {
  // The scan stops at the 16th byte, so the NUL has room: a text of 20 bytes keeps its first 16
  // and ends at buffer[16].
  const std::size_t length = text != nullptr ? strnlen(text, TextBufferSize - 1) : 0;
  if (length > 0) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace

ExportFormat::ExportFormat(std::uintptr_t parentWindow, const ReportDescription *report,
                           std::uint32_t formatId)
    : parentWindow(parentWindow), report(report), formatId(formatId) {
  // Both texts are copied, so replacing or releasing the module's texts later leaves the
  // instance's own intact. A text not loaded yet gives an empty buffer.
  copyModuleText(separator_, engineState.loaded.lineStartText);
  copyModuleText(quote_, engineState.loaded.quoteText);
}

ExportFormat::~ExportFormat() = default;

GroupTable::~GroupTable() {
  platform::heapFree(entries_);
}

bool GroupTable::make(std::uint16_t groupCount) {
  platform::heapFree(entries_);
  // Cleared before either early return; otherwise a count of zero or a refused allocation would
  // leave a freed pointer for the destructor to free again.
  entries_ = nullptr;
  if (groupCount == 0) return true;
  // One pair more than the count, so that levels 0 to groupCount are all valid indexes: 3 groups
  // make 4 pairs.
  const std::size_t tableSize = (std::size_t{groupCount} + 1) * sizeof(GroupSectionPair);
  entries_ = static_cast<GroupSectionPair *>(platform::heapAlloc(tableSize));
  if (entries_ == nullptr) return false;
  // A level whose sections are not filled in later reads as null pointers.
  std::memset(entries_, 0, tableSize);
  return true;
}

// Null means either a kind not listed here or a section that is not set.
const SectionInfo *ExportFormat::sectionOfKind(std::uint16_t kind) const {
  switch (kind) {
    case LeadingSection:
      return leadingSection;
    case HeaderSection:
      return headerSection;
    case DetailSection:
      return detailSection;
    case ClosingSection:
      return closingSection;
    case FooterSection:
      return footerSection;
    case TrailingSection:
      return trailingSection;
    default:
      return nullptr;
  }
}

void ExportFormat::setSeparatorText(const char *text) {
  copyModuleText(separator_, text);
}

void ExportFormat::setQuoteText(const char *text) {
  copyModuleText(quote_, text);
}

std::uint16_t ExportFormat::checkDialect() const {
  // Without the standard quoting bit every dialect passes, even one with an empty quote.
  if ((extensions_ & RPX_OPTION_STANDARD_QUOTING) == 0) return StatusOk;
  return rpx_dialect_clash(separator_, quote_) == RPX_DIALECT_READABLE ? StatusOk
                                                                       : StatusDialectClash;
}

// A flag changed during a job changes the source of its fields: the walk
// that planned them is left for the full one.
void ExportFormat::setSameNumberFormats(std::uint16_t value) {
  if (value != sameNumberFormats) plan_.discard();
  sameNumberFormats = value;
}

void ExportFormat::setSameDateFormats(std::uint16_t value) {
  // Values are compared as given, not as true or false: going from 1 to 2 discards the plan, while
  // setting 1 again keeps it.
  if (value != sameDateFormats) plan_.discard();
  sameDateFormats = value;
}

std::uint16_t ExportFormat::getSameNumberFormats() {
  return sameNumberFormats;
}

std::uint16_t ExportFormat::getSameDateFormats() {
  return sameDateFormats;
}

}  // namespace sepfmt::engine
