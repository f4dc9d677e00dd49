#include "formats/free_format_options.h"

#include <cstddef>
#include <cstring>

#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace sepfmt::formats {

DecodedRecordBlocks blocksOfDecodedRecord(std::uint32_t formatId, void *record) {
  DecodedRecordBlocks blocks{record, nullptr};
  if (record == nullptr || formatId == RPX_FORMAT_CSV || formatId == RPX_FORMAT_TSV) {
    return blocks;
  }
  // A CharSepOptionRecord: the separator copy's address at offset 7.
  std::memcpy(&blocks.separatorCopy,
              static_cast<const unsigned char *>(record) + offsetof(CharSepOptionRecord, separator),
              sizeof blocks.separatorCopy);
  return blocks;
}

void releaseDecodedRecord(const DecodedRecordBlocks &blocks) {
  platform::heapFree(blocks.separatorCopy);
  platform::heapFree(blocks.record);
}

}  // namespace sepfmt::formats
