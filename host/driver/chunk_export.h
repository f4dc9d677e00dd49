// A chunk of a record-mode job exported as a job of its own, byte for byte
// the part of the whole job's output its records make.
#pragma once

#include "host/driver/record_chunk.h"
#include "host/plugin/format_instance.h"

namespace sepfmt::host {

// RPXSTARTJOB, the record before the chunk with its output thrown away (so
// that the plug-in's group state and first-record state are those of the
// whole job), the chunk's records, RPXENDJOB; into chunk.output. Throws as
// the whole job would have at the first failure. A chunk after which the
// whole job fails is not ended.
void exportChunk(const EntryPoints &entryPoints, const FormatInstance &instance,
                 const HostReport &report, RecordChunk &chunk);

}  // namespace sepfmt::host
