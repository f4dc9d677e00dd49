/*
 * Hands out handles for live instances and turns them back into table slots, refusing any that are
 * stale or were not handed out. A handle joins a slot number with a generation that goes up with
 * every registration, so a reused slot does not answer to its earlier handle. The table grows by
 * doubling and is freed when the last instance goes, while the generation counter stays.
 */
#include "boundary/instance_registry.h"

#include <cstdint>
#include <limits>

#include "boundary/boundary_state.h"
#include "platform/heap.h"

namespace sepfmt::boundary {
namespace {

// A handle: the slot number plus 1 in the low bits (so no handle is null),
// the instance's generation above them.
constexpr unsigned SlotBits = 16;
constexpr std::uintptr_t SlotMask = (std::uintptr_t{1} << SlotBits) - 1;
// Capacities double from 8, so the largest that fits is 32768; the next, 65536, exceeds the limit
// of 65535.
constexpr std::size_t SlotLimit = SlotMask;
// The highest generation that survives the shift into a handle: 65535 with 32-bit pointers.
constexpr std::uintptr_t LastGeneration = std::numeric_limits<std::uintptr_t>::max() >> SlotBits;

}  // namespace

struct InstanceSlot {
  LiveInstance live;  // instance null: the slot is free
  std::uintptr_t generation;
};

namespace {

// The table lives in the boundary's part of the module state.
constexpr InstanceTable &registry = boundaryState.loaded.instances;

bool grow() {
  const std::size_t capacity = registry.capacity == 0 ? 8 : registry.capacity * 2;
  if (capacity > SlotLimit) return false;
  auto *slots = static_cast<InstanceSlot *>(platform::heapAlloc(capacity * sizeof(InstanceSlot)));
  if (slots == nullptr) return false;
  for (std::size_t i = 0; i < capacity; ++i) {
    // Slots keep their index when the table moves, so handles already given out stay valid.
    slots[i] = i < registry.capacity ? registry.slots[i] : InstanceSlot{{nullptr, false}, 0};
  }
  platform::heapFree(registry.slots);
  registry.slots = slots;
  registry.capacity = capacity;
  return true;
}

std::size_t freeSlotIndex() {
  for (std::size_t i = 0; i < registry.capacity; ++i) {
    if (registry.slots[i].live.instance == nullptr) return i;
  }
  return registry.capacity;
}

InstanceSlot *slotOf(const RpxInstance *handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  const std::uintptr_t slotNumber = value & SlotMask;
  // Slot number 0 covers the null handle; the upper bound also refuses every handle while there is
  // no table.
  if (slotNumber == 0 || slotNumber > registry.capacity) return nullptr;
  InstanceSlot &slot = registry.slots[slotNumber - 1];
  if (slot.live.instance == nullptr || slot.generation != value >> SlotBits) return nullptr;
  return &slot;
}

void destroy(InstanceSlot &slot) {
  engine::ExportFormat *instance = slot.live.instance;
  // The slot is freed before the instance is deleted, so a lookup during its destructor no longer
  // finds it.
  slot = InstanceSlot{{nullptr, false}, 0};
  --registry.liveCount;
  platform::heapDelete(instance);
}

void releaseStorageWhenEmpty() {
  if (registry.liveCount != 0) return;
  platform::heapFree(registry.slots);
  registry.slots = nullptr;
  registry.capacity = 0;
}

}  // namespace

// On null the instance still belongs to the caller, who has to delete it; after success the
// registry deletes it on release.
RpxInstance *registerInstance(engine::ExportFormat *instance) {
  // A module that has used up its generations hands out no more handles
  // rather than one an earlier instance had.
  if (registry.lastGeneration == LastGeneration) return nullptr;
  std::size_t index = freeSlotIndex();
  // A full table gives its capacity as the index, which after growing is the first new slot.
  if (index == registry.capacity && !grow()) return nullptr;
  const std::uintptr_t generation = ++registry.lastGeneration;
  registry.slots[index] = InstanceSlot{{instance, false}, generation};
  ++registry.liveCount;
  // Generation 5 in slot 0 gives 0x50001, which slotOf splits back into slot number 1 and
  // generation 5.
  return reinterpret_cast<RpxInstance *>((generation << SlotBits) | (index + 1));
}

// The pointer leads into the table, so it holds only until a registration grows the table or a
// release clears the slot.
LiveInstance *findInstance(const RpxInstance *handle) {
  InstanceSlot *slot = slotOf(handle);
  return slot == nullptr ? nullptr : &slot->live;
}

void releaseInstance(const RpxInstance *handle) {
  InstanceSlot *slot = slotOf(handle);
  if (slot == nullptr) return;
  destroy(*slot);
  releaseStorageWhenEmpty();
}

void releaseAllInstances() {
  for (std::size_t i = 0; i < registry.capacity; ++i) {
    if (registry.slots[i].live.instance != nullptr) destroy(registry.slots[i]);
  }
  // Only after the loop, which still reads the slots and the capacity.
  releaseStorageWhenEmpty();
}

std::size_t liveInstanceCount() {
  return registry.liveCount;
}

}  // namespace sepfmt::boundary
