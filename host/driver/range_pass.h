// The group boundaries of a range's records, found with the grouped record
// reader over the record before the range, the range's records and the
// record after it, exactly as the one-job export finds them: the levels
// that end with each record, where the job fails (the reading of the
// record after one, or the comparison of their keys, fails before that one
// is processed), and whether the range's last record ends the data.
#pragma once

#include <functional>

#include "host/driver/range_slot.h"

namespace sepfmt::host {

// Thrown by a RecordAfter when the range is to be dropped (made void, or
// the export stops): passed on as it is.
struct RangeDropped {};

// The first record after the range into `record`: false when the data ends
// before it; throws the failure of reading it.
using RecordAfter = std::function<bool(Record &record)>;

// Fills slot.chunk (count, groupsStarting, groupsEnded, closing,
// failureAfter) and slot.exports from slot.read and slot.before; sets
// slot.endedBefore when the record before the range fails the job. The
// first `count` records stay in slot.chunk.records.
void findGroupBoundaries(const ReportModel &model, RangeSlot &slot, const RecordAfter &after);

// The range's own summaries of its records but the last, into slot.part.
void summarizeRange(const HostReport &report, RangeSlot &slot);

}  // namespace sepfmt::host
