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
  settings.extensions = instance.extensions;
  storeOptionText(settings.separator, instance.getSeparator());
  storeOptionText(settings.quote, instance.getQuote());
  return settings;
}

}  // namespace

CharSepFormat::CharSepFormat(std::uintptr_t parentWindow, const ReportDescription *report,
                             std::uint32_t formatId)
    : ExportFormat(parentWindow, report, formatId) {
  storeOptionText(separator, DefaultSeparator);
  storeOptionText(quote, DefaultQuote);
}

CharSepFormat::~CharSepFormat() {
  platform::heapFree(lastEncodedOptions);
}

const char *CharSepFormat::getSeparator() {
  return separator;
}

void CharSepFormat::setSeparator(const char *text) {
  storeOptionText(separator, text);
}

const char *CharSepFormat::getQuote() {
  return quote;
}

void CharSepFormat::setQuote(const char *text) {
  storeOptionText(quote, text);
}

std::uint16_t CharSepFormat::applyOptions(const void *options, std::uint32_t) {
  if (options == nullptr) {
    // The separator dialog always comes first.
    if (runCharSepOptionsDialog(*this) == RPX_IDCANCEL) return StatusCancelled;
    if (runFmtOptionsDialog(*this) == RPX_IDCANCEL) return StatusCancelled;
    return StatusOk;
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
  sameNumberFormats = settings.sameNumberFormats;
  sameDateFormats = settings.sameDateFormats;
  extensions = settings.extensions;
  storeOptionText(separator, settings.separator);
  storeOptionText(quote, settings.quote);
  return StatusOk;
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
