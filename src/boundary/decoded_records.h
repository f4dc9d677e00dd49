// The options records RPXDECODEFORMATOPTIONS handed out and that the host has
// not given back. RPXFREEFORMATOPTIONS releases only these, and each one
// whole, by what the module noted when it made it: never by what the record
// says now, nor a pointer the module did not hand out.
#pragma once

#include <cstdint>

#include "formats/free_format_options.h"

namespace sepfmt::boundary {

// Notes a record just made; false when there is no room to (the record is
// then not handed out).
bool rememberDecodedRecord(const formats::DecodedRecordBlocks &blocks);
// Releases a record handed out and not yet given back, whole; any other
// pointer is left alone. Answers whether it was one.
bool releaseDecodedRecord(const void *record);
// At unload: everything a host did not give back.
void releaseAllDecodedRecords();

}  // namespace sepfmt::boundary
