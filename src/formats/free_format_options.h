// Releasing an options record that decodeOptions handed to the host.
#pragma once

#include <cstdint>

namespace sepfmt::formats {

// Formats 0 and 1: the record. Format 2: its separator copy, the quote copy
// of the extended record, then the record.
// Null, any other format id, or an encoded block (PackedFlag set, which the
// instance still owns) releases nothing.
void freeFormatOptions(std::uint32_t formatId, void *record);

}  // namespace sepfmt::formats
