#include "formats/char_sep_format.h"

#include <cstring>

#include "formats/char_sep_options.h"
#include "formats/option_dialogs.h"
#include "formats/option_text.h"
#include "platform/heap.h"

namespace sepfmt::formats {
namespace {

// What a new instance separates and quotes with: texts of this module, not
// of the string table.
constexpr char DefaultSeparator[] = ",";
constexpr char DefaultQuote[] = "\"";

// What the instance holds, as its blocks and records carry it.
CharSepSettings settingsOf(CharSepFormat &instance) {
  CharSepSettings settings;
  settings.sameNumberFormats = instance.getSameNumberFormats();
  settings.sameDateFormats = instance.getSameDateFormats();
  settings.extensions = instance.extensionBits();
  storeOptionText(settings.separator, instance.getSeparator());
  storeOptionText(settings.quote, instance.getQuote());
  return settings;
}

}  // namespace

CharSepFormat::CharSepFormat(std::uintptr_t parentWindow, const ReportDescription *report,
                             std::uint32_t formatId)
    : ExportFormat(parentWindow, report, formatId) {
  setSeparatorText(DefaultSeparator);
  setQuoteText(DefaultQuote);
}

CharSepFormat::~CharSepFormat() {
  platform::heapFree(lastEncodedOptions);
}

const char *CharSepFormat::getSeparator() {
  return separatorText();
}

void CharSepFormat::setSeparator(const char *text) {
  char cut[engine::TextBufferSize];
  storeOptionText(cut, text);
  setSeparatorText(cut);
}

const char *CharSepFormat::getQuote() {
  return quoteText();
}

void CharSepFormat::setQuote(const char *text) {
  char cut[engine::TextBufferSize];
  storeOptionText(cut, text);
  setQuoteText(cut);
}

std::uint16_t CharSepFormat::applyOptions(const void *options, std::uint32_t) {
  if (options == nullptr) {
    // The separator dialog always comes first.
    if (runCharSepOptionsDialog(*this) == RPX_IDCANCEL) return StatusCancelled;
    if (runFmtOptionsDialog(*this) == RPX_IDCANCEL) return StatusCancelled;
    return checkDialect();
  }
  // PackedFlag set: an encoded block; clear: a decoded record.
  const auto *bytes = static_cast<const unsigned char *>(options);
  std::uint16_t size = 0;
  std::memcpy(&size, bytes, sizeof size);
  CharSepSettings settings;
  if ((size & PackedFlag) != 0)
    readCharSepBlock(bytes, settings);
  else
    readCharSepRecord(bytes, settings);
  setSameNumberFormats(settings.sameNumberFormats);
  setSameDateFormats(settings.sameDateFormats);
  setExtensionBits(settings.extensions);
  setSeparatorText(settings.separator);
  setQuoteText(settings.quote);
  return checkDialect();
}

std::uint16_t CharSepFormat::encodeOptions(const void **blockOut, std::uint16_t *sizeOut) {
  if (blockOut == nullptr || sizeOut == nullptr) return StatusNullPointer;
  const CharSepSettings settings = settingsOf(*this);
  const std::uint16_t size = charSepBlockSize(settings);
  *sizeOut = size;

  platform::heapFree(lastEncodedOptions);
  lastEncodedOptions = static_cast<CharSepOptionBlock *>(platform::heapAlloc(size));
  if (lastEncodedOptions == nullptr) return StatusNoMemory;
  writeCharSepBlock(reinterpret_cast<unsigned char *>(lastEncodedOptions), settings);
  *blockOut = lastEncodedOptions;
  return StatusOk;
}

std::uint16_t CharSepFormat::decodeOptions(void **recordOut) {
  if (recordOut == nullptr) return StatusNullPointer;
  void *record = newCharSepRecord(settingsOf(*this));
  if (record == nullptr) return StatusNoMemory;
  *recordOut = record;
  return StatusOk;
}

}  // namespace sepfmt::formats
