#include "formats/char_sep_options.h"

#include <cstddef>
#include <cstring>

#include "formats/option_extensions.h"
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

// The separator of a block: its characters from offset 7 up to the NUL, and
// never more than the block's size leaves for them (size - 8: the NUL's
// place is the last byte), so a block without its NUL is not read past its
// end. What does not fit the instance's buffer is not read either.
void readBlockSeparator(const unsigned char *block, std::size_t blockBytes,
                        char (&text)[engine::TextBufferSize]) {
  constexpr std::size_t FixedBytes = RPX_CHARSEP_BLOCK_FIXED;
  constexpr std::size_t TextLimit = RPX_SEPARATOR_MAX;
  const std::size_t room = blockBytes > FixedBytes ? blockBytes - FixedBytes : 0;
  const std::size_t limit = room < TextLimit ? room : TextLimit;
  std::size_t length = 0;
  while (length < limit && block[TextOffset + length] != '\0') {
    text[length] = static_cast<char>(block[TextOffset + length]);
    ++length;
  }
  text[length] = '\0';
}

// Where the tail of a block begins: just past the separator's NUL, when
// that NUL lies within the block's size; 0 when it does not.
std::size_t tailOffsetWithin(const unsigned char *block, std::size_t size) {
  if (size <= TextOffset) return 0;
  const void *end = std::memchr(block + TextOffset, '\0', size - TextOffset);
  return end != nullptr
             ? static_cast<std::size_t>(static_cast<const unsigned char *>(end) - block) + 1
             : 0;
}

// The tail after the separator, `length` bytes by the block's size: the
// extension bits, the quote's length and the whole quote. It is read only
// when the size holds exactly that much, so a size word that is not the
// block's own is never followed; any other length leaves the plain block.
void readTail(const unsigned char *tail, std::size_t length, CharSepSettings &settings) {
  constexpr std::size_t LongestTail = std::size_t{RPX_CHARSEP_TAIL_FIXED} + RPX_SEPARATOR_MAX;
  if (length < RPX_CHARSEP_TAIL_FIXED || length > LongestTail) return;
  const std::size_t quoteLength = tail[offsetof(CharSepOptionTail, quoteLength)];
  if (length != RPX_CHARSEP_TAIL_FIXED + quoteLength) return;
  std::uint16_t extensions = 0;
  std::memcpy(&extensions, tail + offsetof(CharSepOptionTail, extensions), sizeof extensions);
  settings.extensions = extensions & KnownExtensions;
  char quote[engine::TextBufferSize];
  std::memcpy(quote, tail + offsetof(CharSepOptionTail, quote), quoteLength);
  quote[quoteLength] = '\0';
  storeOptionText(settings.quote, quote);
}

char *newTextCopy(const char *text) {
  const std::size_t size = std::strlen(text) + 1;
  char *copy = static_cast<char *>(platform::heapAlloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

void readCharSepBlock(const unsigned char *block, CharSepSettings &settings) {
  const FixedPart part = readFixedPart(block);
  const std::size_t size = part.size & ~std::size_t{PackedFlag};
  const std::size_t tailOffset = tailOffsetWithin(block, size);
  takeFlags(part, settings);
  char separator[engine::TextBufferSize];
  readBlockSeparator(block, size, separator);
  storeOptionText(settings.separator, separator);
  takeQuoteChar(part, settings);
  settings.extensions = 0;
  if (tailOffset != 0) readTail(block + tailOffset, size - tailOffset, settings);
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
  settings.extensions = extensions & KnownExtensions;
  const char *quote = nullptr;
  std::memcpy(&quote, record + offsetof(CharSepExtendedOptionRecord, quote), sizeof quote);
  storeOptionText(settings.quote, quote);
}

std::uint16_t charSepBlockSize(const CharSepSettings &settings) {
  std::size_t size = RPX_CHARSEP_BLOCK_FIXED + std::strlen(settings.separator);
  if (needsExtendedForm(settings.extensions, settings.quote)) {
    size += RPX_CHARSEP_TAIL_FIXED + std::strlen(settings.quote);
  }
  return static_cast<std::uint16_t>(size);
}

void writeCharSepBlock(unsigned char *block, const CharSepSettings &settings) {
  const std::uint16_t size = charSepBlockSize(settings);
  writeFixedPart(block, {static_cast<std::uint16_t>(size | PackedFlag), settings.sameNumberFormats,
                         settings.sameDateFormats, quoteCharOf(settings)});
  const std::size_t separatorSize = std::strlen(settings.separator) + 1;
  std::memcpy(block + TextOffset, settings.separator, separatorSize);
  if (!needsExtendedForm(settings.extensions, settings.quote)) return;

  unsigned char *tail = block + TextOffset + separatorSize;
  const auto quoteLength = static_cast<std::uint8_t>(std::strlen(settings.quote));
  std::memcpy(tail + offsetof(CharSepOptionTail, extensions), &settings.extensions,
              sizeof settings.extensions);
  tail[offsetof(CharSepOptionTail, quoteLength)] = quoteLength;
  std::memcpy(tail + offsetof(CharSepOptionTail, quote), settings.quote, quoteLength);
}

void *newCharSepRecord(const CharSepSettings &settings) {
  const bool extended = needsExtendedForm(settings.extensions, settings.quote);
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
