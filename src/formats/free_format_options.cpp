#include "formats/free_format_options.h"

#include <cstddef>
#include <cstring>

#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace sepfmt::formats {
namespace {

void freeCharSepRecord(unsigned char *record) {
  std::uint16_t size = 0;
  std::memcpy(&size, record + offsetof(CharSepOptionRecord, size), sizeof size);
  if ((size & PackedFlag) != 0) return;
  char *text = nullptr;
  std::memcpy(&text, record + offsetof(CharSepOptionRecord, separator), sizeof text);
  platform::heapFree(text);
  // The extended record also owns a copy of the whole quote.
  if (size == sizeof(CharSepExtendedOptionRecord)) {
    char *quote = nullptr;
    std::memcpy(&quote, record + offsetof(CharSepExtendedOptionRecord, quote), sizeof quote);
    platform::heapFree(quote);
  }
  platform::heapFree(record);
}

}  // namespace

void freeFormatOptions(std::uint32_t formatId, void *record) {
  if (record == nullptr) return;
  switch (formatId) {
    case RPX_FORMAT_CSV:
    case RPX_FORMAT_TSV:
      platform::heapFree(record);
      break;
    case RPX_FORMAT_CHR:
      freeCharSepRecord(static_cast<unsigned char *>(record));
      break;
    default:
      break;
  }
}

}  // namespace sepfmt::formats
