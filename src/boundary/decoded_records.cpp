/*
 * Keeps an unordered array of notes on the decoded records the host still holds, so that a pointer
 * coming back is looked up before anything is freed. The array starts in static storage, doubles
 * on the heap when full, and returns to the static entries once the last note goes.
 */
#include "boundary/decoded_records.h"

#include <cstddef>

#include "boundary/boundary_state.h"
#include "platform/heap.h"

namespace sepfmt::boundary {
namespace {

// The notes live in the boundary's part of the module state.
constexpr DecodedRecordNotes &records = boundaryState.loaded.decodedRecords;

bool grow() {
  const std::size_t capacity = records.capacity * 2;
  auto *entries = static_cast<formats::DecodedRecordBlocks *>(
      platform::heapAlloc(capacity * sizeof(formats::DecodedRecordBlocks)));
  if (entries == nullptr) return false;
  for (std::size_t i = 0; i < records.count; ++i) entries[i] = records.entries[i];
  // The first growth, from 8 to 16, leaves the static entries, which were not allocated and must
  // not be freed.
  if (records.entries != records.staticEntries) platform::heapFree(records.entries);
  records.entries = entries;
  records.capacity = capacity;
  return true;
}

void releaseStorageWhenEmpty() {
  if (records.count != 0 || records.entries == records.staticEntries) return;
  platform::heapFree(records.entries);
  records.entries = records.staticEntries;
  records.capacity = StaticDecodedRecordCount;
}

}  // namespace

bool rememberDecodedRecord(const formats::DecodedRecordBlocks &blocks) {
  if (records.count == records.capacity && !grow()) return false;
  records.entries[records.count++] = blocks;
  return true;
}

bool releaseDecodedRecord(const void *record) {
  if (record == nullptr) return false;
  // The latest first: a host usually gives a record back soon after it got it.
  for (std::size_t i = records.count; i-- > 0;) {
    if (records.entries[i].record != record) continue;
    // Copied first, because the next line overwrites this entry with the last one to close the
    // gap. The note is gone before the blocks are released, so the same pointer given again is not
    // found.
    const formats::DecodedRecordBlocks blocks = records.entries[i];
    records.entries[i] = records.entries[--records.count];
    formats::releaseDecodedRecord(blocks);
    releaseStorageWhenEmpty();
    return true;
  }
  return false;
}

void releaseAllDecodedRecords() {
  while (records.count != 0) formats::releaseDecodedRecord(records.entries[--records.count]);
  releaseStorageWhenEmpty();
}

}  // namespace sepfmt::boundary
