#include "formats/char_sep_options.h"

#include <cstddef>
#include <cstring>

#include "formats/option_text.h"
#include "platform/heap.h"

namespace sepfmt::formats {
namespace {

constexpr std::size_t TextOffset = offsetof(CharSepOptionBlock, separator);
static_assert(TextOffset == offsetof(CharSepOptionRecord, separator));
static_assert(TextOffset == offsetof(CharSepExtendedOptionRecord, separator));
constexpr std::uint16_t RecordSize = sizeof(CharSepOptionRecord);
constexpr std::uint16_t ExtendedRecordSize = sizeof(CharSepExtendedOptionRecord);

// The fixed part that blocks and records share: size, the two flags and the
// quote character, read and written byte by byte since both are packed.
struct FixedPart {
  std::uint16_t size;
  std::uint16_t sameNumberFormats;
  std::uint16_t sameDateFormats;
  std::uint8_t quoteChar;
};

FixedPart readFixedPart(const unsigned char *bytes) {
  FixedPart part;
  std::memcpy(&part.size, bytes + offsetof(CharSepOptionBlock, size), sizeof part.size);
  std::memcpy(&part.sameNumberFormats, bytes + offsetof(CharSepOptionBlock, sameNumberFormats),
              sizeof part.sameNumberFormats);
  std::memcpy(&part.sameDateFormats, bytes + offsetof(CharSepOptionBlock, sameDateFormats),
              sizeof part.sameDateFormats);
  part.quoteChar = bytes[offsetof(CharSepOptionBlock, quoteChar)];
  return part;
}

void writeFixedPart(unsigned char *bytes, const FixedPart &part) {
  std::memcpy(bytes + offsetof(CharSepOptionBlock, size), &part.size, sizeof part.size);
  std::memcpy(bytes + offsetof(CharSepOptionBlock, sameNumberFormats), &part.sameNumberFormats,
              sizeof part.sameNumberFormats);
  std::memcpy(bytes + offsetof(CharSepOptionBlock, sameDateFormats), &part.sameDateFormats,
              sizeof part.sameDateFormats);
  bytes[offsetof(CharSepOptionBlock, quoteChar)] = part.quoteChar;
}

void takeFlags(const FixedPart &part, CharSepSettings &settings) {
  settings.sameNumberFormats = part.sameNumberFormats;
  settings.sameDateFormats = part.sameDateFormats;
}

// The plain forms carry the quote's first character alone.
void takeQuoteChar(const FixedPart &part, CharSepSettings &settings) {
  const char quoteText[] = {static_cast<char>(part.quoteChar), '\0'};
  storeOptionText(settings.quote, quoteText);
}

std::uint8_t quoteCharOf(const CharSepSettings &settings) {
  return static_cast<std::uint8_t>(settings.quote[0]);
}

char *newTextCopy(const char *text) {
  const std::size_t size = std::strlen(text) + 1;
  char *copy = static_cast<char *>(platform::heapAlloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

void readCharSepBlock(const unsigned char *block, CharSepSettings &settings) {
  RpxOptionValues read;
  rpx_read_char_sep_block(block, &read);
  settings.sameNumberFormats = read.sameNumberFormats;
  settings.sameDateFormats = read.sameDateFormats;
  settings.extensions = read.extensions;
  storeOptionText(settings.separator, read.separator);
  storeOptionText(settings.quote, read.quote);
}

void readCharSepRecord(const unsigned char *record, CharSepSettings &settings) {
  const FixedPart part = readFixedPart(record);
  const char *separator = nullptr;
  std::memcpy(&separator, record + TextOffset, sizeof separator);
  storeOptionText(settings.separator, separator);
  takeFlags(part, settings);
  settings.extensions = 0;
  if (part.size != ExtendedRecordSize) {
    takeQuoteChar(part, settings);
    return;
  }
  std::uint16_t extensions = 0;
  std::memcpy(&extensions, record + offsetof(CharSepExtendedOptionRecord, extensions),
              sizeof extensions);
  settings.extensions = extensions & RPX_OPTION_KNOWN;
  const char *quote = nullptr;
  std::memcpy(&quote, record + offsetof(CharSepExtendedOptionRecord, quote), sizeof quote);
  storeOptionText(settings.quote, quote);
}

std::uint16_t charSepBlockSize(const CharSepSettings &settings) {
  return rpx_char_sep_block_size(&settings);
}

void writeCharSepBlock(unsigned char *block, const CharSepSettings &settings) {
  rpx_write_char_sep_block(block, &settings);
}

void *newCharSepRecord(const CharSepSettings &settings) {
  const bool extended = rpx_needs_extended_form(settings.extensions, settings.quote) != 0;
  const std::uint16_t size = extended ? ExtendedRecordSize : RecordSize;
  auto *record = static_cast<unsigned char *>(platform::heapAlloc(size));
  if (record == nullptr) return nullptr;
  char *separator = newTextCopy(settings.separator);
  if (separator == nullptr) {
    platform::heapFree(record);
    return nullptr;
  }
  writeFixedPart(
      record, {size, settings.sameNumberFormats, settings.sameDateFormats, quoteCharOf(settings)});
  std::memcpy(record + TextOffset, &separator, sizeof separator);
  if (!extended) return record;

  char *quote = newTextCopy(settings.quote);
  if (quote == nullptr) {
    platform::heapFree(separator);
    platform::heapFree(record);
    return nullptr;
  }
  std::memcpy(record + offsetof(CharSepExtendedOptionRecord, extensions), &settings.extensions,
              sizeof settings.extensions);
  std::memcpy(record + offsetof(CharSepExtendedOptionRecord, quote), &quote, sizeof quote);
  return record;
}

}  // namespace sepfmt::formats
