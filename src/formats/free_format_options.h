// The storage of an options record that decodeOptions handed to the host.
#pragma once

#include <cstdint>

namespace sepfmt::formats {

// Every block a decoded record consists of: the record, for format 2 the
// separator copy it points to (null for formats 0 and 1), and for the
// extended record of format 2 the copy of the whole quote (null otherwise).
struct DecodedRecordBlocks {
  void *record;
  void *separatorCopy;
  void *quoteCopy;
};

// The blocks of a record just made by decodeOptions of an instance of
// `formatId`, read while the record is still as the module wrote it.
DecodedRecordBlocks blocksOfDecodedRecord(std::uint32_t formatId, void *record);
// Releases them: the copies first, then the record.
void releaseDecodedRecord(const DecodedRecordBlocks &blocks);

}  // namespace sepfmt::formats
