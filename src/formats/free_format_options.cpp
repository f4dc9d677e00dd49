#include "formats/free_format_options.h"

#include <cstddef>
#include <cstring>

#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace sepfmt::formats {

DecodedRecordBlocks blocksOfDecodedRecord(std::uint32_t formatId, void *record) {
  DecodedRecordBlocks blocks{record, nullptr, nullptr};
  if (record == nullptr || formatId == RPX_FORMAT_CSV || formatId == RPX_FORMAT_TSV) {
    return blocks;
  }
  // A CharSepOptionRecord: the separator copy's address at offset 7; the
  // extended record, told by its size, also points at a copy of the quote.
  const auto *bytes = static_cast<const unsigned char *>(record);
  std::memcpy(&blocks.separatorCopy, bytes + offsetof(CharSepOptionRecord, separator),
              sizeof blocks.separatorCopy);
  std::uint16_t size = 0;
  std::memcpy(&size, bytes + offsetof(CharSepOptionRecord, size), sizeof size);
  if (size == sizeof(CharSepExtendedOptionRecord)) {
    std::memcpy(&blocks.quoteCopy, bytes + offsetof(CharSepExtendedOptionRecord, quote),
                sizeof blocks.quoteCopy);
  }
  return blocks;
}

void releaseDecodedRecord(const DecodedRecordBlocks &blocks) {
  platform::heapFree(blocks.quoteCopy);
  platform::heapFree(blocks.separatorCopy);
  platform::heapFree(blocks.record);
}

}  // namespace sepfmt::formats
