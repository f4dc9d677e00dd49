#include "formats/comma_tab_format.h"

#include <cstddef>
#include <cstring>

#include "engine/engine_state.h"
#include "formats/option_dialogs.h"
#include "formats/option_text.h"
#include "platform/heap.h"
#include "sepfmt/rpx_options.h"

namespace sepfmt::formats {
namespace {

constexpr std::uint16_t BlockSize = sizeof(CommaTabOptionBlock);
constexpr std::uint16_t ExtendedBlockSize = sizeof(CommaTabExtendedOptionBlock);

// The instance's block: the plain 6 bytes, or 8 with its extension bits.
CommaTabExtendedOptionBlock blockOf(engine::ExportFormat &instance) {
  CommaTabExtendedOptionBlock block;
  block.size = instance.extensionBits() != 0 ? ExtendedBlockSize : BlockSize;
  block.sameNumberFormats = instance.getSameNumberFormats();
  block.sameDateFormats = instance.getSameDateFormats();
  block.extensions = instance.extensionBits();
  return block;
}

// Only a size of exactly 8 carries the extension bits. Any other size is
// the plain block's, whatever it says, and only its two flags are read: a
// size word the block does not live up to is never followed past 6 bytes.
std::uint16_t readExtensions(const void *options) {
  RpxOptionValues values{};
  rpx_read_comma_tab_block(static_cast<const std::uint8_t *>(options), &values);
  return values.extensions;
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
    setExtensionBits(readExtensions(options));
    CommaTabOptionBlock block;
    std::memcpy(&block, options, sizeof block);
    setSameNumberFormats(block.sameNumberFormats);
    setSameDateFormats(block.sameDateFormats);
  }
  const engine::EngineState::Loaded &texts = engine::engineState.loaded;
  char separator[engine::TextBufferSize];
  storeOptionText(separator, formatId == RPX_FORMAT_CSV ? texts.commaText : texts.tabText);
  setSeparatorText(separator);
  return checkDialect();
}

std::uint16_t CommaTabFormat::encodeOptions(const void **blockOut, std::uint16_t *sizeOut) {
  if (blockOut == nullptr || sizeOut == nullptr) return StatusNullPointer;
  encodedOptions = blockOf(*this);
  *blockOut = &encodedOptions;
  *sizeOut = encodedOptions.size;
  return StatusOk;
}

std::uint16_t CommaTabFormat::decodeOptions(void **recordOut) {
  if (recordOut == nullptr) return StatusNullPointer;
  const CommaTabExtendedOptionBlock block = blockOf(*this);
  void *record = platform::heapAlloc(block.size);
  if (record == nullptr) return StatusNoMemory;
  std::memcpy(record, &block, block.size);
  *recordOut = record;
  return StatusOk;
}

}  // namespace sepfmt::formats
