#include "formats/char_sep_format.h"

#include <cstddef>
#include <cstring>

#include "formats/option_dialogs.h"
#include "formats/option_text.h"
#include "platform/heap.h"

namespace sepfmt::formats {
namespace {

// What a new instance separates and quotes with: texts of this module, not
// of the string table.
constexpr char DefaultSeparator[] = ",";
constexpr char DefaultQuote[] = "\"";

constexpr std::uint16_t RecordSize = sizeof(CharSepOptionRecord);
constexpr std::size_t TextOffset = offsetof(CharSepOptionBlock, separator);
static_assert(TextOffset == offsetof(CharSepOptionRecord, separator));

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

// The separator of a block: its characters from offset 7 up to the NUL, and
// never more than the block's size leaves for them (size - 8: the NUL's
// place is the last byte), so a block without its NUL is not read past its
// end. What does not fit the instance's buffer is not read either.
void readBlockSeparator(const unsigned char *block, std::uint16_t size,
                        char (&text)[engine::TextBufferSize]) {
  constexpr std::size_t FixedBytes = RPX_CHARSEP_BLOCK_FIXED;
  constexpr std::size_t TextLimit = RPX_SEPARATOR_MAX;
  const std::size_t blockBytes = size & ~std::size_t{PackedFlag};
  const std::size_t room = blockBytes > FixedBytes ? blockBytes - FixedBytes : 0;
  const std::size_t limit = room < TextLimit ? room : TextLimit;
  std::size_t length = 0;
  while (length < limit && block[TextOffset + length] != '\0') {
    text[length] = static_cast<char>(block[TextOffset + length]);
    ++length;
  }
  text[length] = '\0';
}

void writeFixedPart(unsigned char *bytes, const FixedPart &part) {
  std::memcpy(bytes + offsetof(CharSepOptionBlock, size), &part.size, sizeof part.size);
  std::memcpy(bytes + offsetof(CharSepOptionBlock, sameNumberFormats), &part.sameNumberFormats,
              sizeof part.sameNumberFormats);
  std::memcpy(bytes + offsetof(CharSepOptionBlock, sameDateFormats), &part.sameDateFormats,
              sizeof part.sameDateFormats);
  bytes[offsetof(CharSepOptionBlock, quoteChar)] = part.quoteChar;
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
  const auto *bytes = static_cast<const unsigned char *>(options);
  if ((readFixedPart(bytes).size & PackedFlag) != 0) {
    applyPackedBlock(bytes);
  } else {
    applyRecord(bytes);
  }
  return StatusOk;
}

// A block carries its separator inline from offset 7.
void CharSepFormat::applyPackedBlock(const unsigned char *block) {
  const FixedPart part = readFixedPart(block);
  sameNumberFormats = part.sameNumberFormats;
  sameDateFormats = part.sameDateFormats;
  const char quoteText[] = {static_cast<char>(part.quoteChar), '\0'};
  storeOptionText(quote, quoteText);
  char separatorText[engine::TextBufferSize];
  readBlockSeparator(block, part.size, separatorText);
  storeOptionText(separator, separatorText);
}

// A record points at its separator from offset 7; a null one is the empty text.
void CharSepFormat::applyRecord(const unsigned char *record) {
  const FixedPart part = readFixedPart(record);
  const char *text = nullptr;
  std::memcpy(&text, record + TextOffset, sizeof text);
  storeOptionText(separator, text);
  const char quoteText[] = {static_cast<char>(part.quoteChar), '\0'};
  storeOptionText(quote, quoteText);
  sameNumberFormats = part.sameNumberFormats;
  sameDateFormats = part.sameDateFormats;
}

std::uint16_t CharSepFormat::encodeOptions(const void **blockOut, std::uint16_t *sizeOut) {
  if (blockOut == nullptr || sizeOut == nullptr) return StatusNullPointer;
  const std::size_t length = std::strlen(separator);
  const auto size = static_cast<std::uint16_t>(length + RPX_CHARSEP_BLOCK_FIXED);
  *sizeOut = size;

  platform::heapFree(lastEncodedOptions);
  lastEncodedOptions = static_cast<CharSepOptionBlock *>(platform::heapAlloc(size));
  if (lastEncodedOptions == nullptr) return StatusNoMemory;

  auto *bytes = reinterpret_cast<unsigned char *>(lastEncodedOptions);
  writeFixedPart(bytes, {static_cast<std::uint16_t>(size | PackedFlag), getSameNumberFormats(),
                         getSameDateFormats(), static_cast<std::uint8_t>(quote[0])});
  std::memcpy(bytes + TextOffset, separator, length + 1);
  *blockOut = lastEncodedOptions;
  return StatusOk;
}

std::uint16_t CharSepFormat::decodeOptions(void **recordOut) {
  if (recordOut == nullptr) return StatusNullPointer;
  auto *record = static_cast<unsigned char *>(platform::heapAlloc(RecordSize));
  if (record == nullptr) return StatusNoMemory;
  const std::size_t length = std::strlen(separator);
  auto *text = static_cast<char *>(platform::heapAlloc(length + 1));
  if (text == nullptr) {
    platform::heapFree(record);
    return StatusNoMemory;
  }
  std::memcpy(text, separator, length + 1);
  writeFixedPart(record, {RecordSize, getSameNumberFormats(), getSameDateFormats(),
                          static_cast<std::uint8_t>(quote[0])});
  std::memcpy(record + TextOffset, &text, sizeof text);
  *recordOut = record;
  return StatusOk;
}

}  // namespace sepfmt::formats
