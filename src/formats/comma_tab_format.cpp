#include "formats/comma_tab_format.h"

#include <cstring>

#include "engine/engine_state.h"
#include "formats/option_dialogs.h"
#include "formats/option_text.h"
#include "platform/heap.h"

namespace sepfmt::formats {
namespace {

constexpr std::uint16_t BlockSize = sizeof(CommaTabOptionBlock);

CommaTabOptionBlock blockOf(engine::ExportFormat &instance) {
  CommaTabOptionBlock block;
  block.size = BlockSize;
  block.sameNumberFormats = instance.getSameNumberFormats();
  block.sameDateFormats = instance.getSameDateFormats();
  return block;
}

}  // namespace

CommaTabFormat::CommaTabFormat(std::uintptr_t parentWindow, const ReportDescription *report,
                               std::uint32_t formatId)
    : ExportFormat(parentWindow, report, formatId), encodedOptions{} {}

CommaTabFormat::~CommaTabFormat() = default;

std::uint16_t CommaTabFormat::applyOptions(const void *options, std::uint32_t formatId) {
  if (options == nullptr) {
    if (runFmtOptionsDialog(*this) == RPX_IDCANCEL) return StatusCancelled;
  } else {
    // Only the two flags are read; the block's size is not examined.
    CommaTabOptionBlock block;
    std::memcpy(&block, options, sizeof block);
    sameNumberFormats = block.sameNumberFormats;
    sameDateFormats = block.sameDateFormats;
  }
  const engine::EngineState::Loaded &texts = engine::engineState.loaded;
  storeOptionText(separator, formatId == RPX_FORMAT_CSV ? texts.commaText : texts.tabText);
  return StatusOk;
}

std::uint16_t CommaTabFormat::encodeOptions(const void **blockOut, std::uint16_t *sizeOut) {
  if (blockOut == nullptr || sizeOut == nullptr) return StatusNullPointer;
  encodedOptions = blockOf(*this);
  *blockOut = &encodedOptions;
  *sizeOut = BlockSize;
  return StatusOk;
}

std::uint16_t CommaTabFormat::decodeOptions(void **recordOut) {
  if (recordOut == nullptr) return StatusNullPointer;
  void *record = platform::heapAlloc(BlockSize);
  if (record == nullptr) return StatusNoMemory;
  const CommaTabOptionBlock block = blockOf(*this);
  std::memcpy(record, &block, BlockSize);
  *recordOut = record;
  return StatusOk;
}

}  // namespace sepfmt::formats
