// The module heap over the process heap: what heap.h does not do inline.
// Small blocks that are released go to a short free list of their size
// class and serve the next request of that class, so the text a writer
// joins for every field costs no malloc and no free in the steady state.
// Every request still counts and can still be made to fail; a cached block
// counts as released.
#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>

namespace sepfmt::platform {

namespace heapdetail {
namespace {

// At unload the cached blocks go back to the process heap, so nothing the
// module took stays behind it. Constant-initialized, so it exists before
// any other part of the module can allocate.
struct FreeListDrain {
  constexpr FreeListDrain() = default;
  ~FreeListDrain() {
    platformState.heap.cacheLimit = 0;
    for (FreeList &list : platformState.heap.freeLists) {
      while (list.head != nullptr) {
        FreeBlock *block = list.head;
        SEPFMT_HEAP_UNPOISON(block, sizeof *block);
        list.head = block->next;
        std::free(reinterpret_cast<BlockHeader *>(block) - 1);
      }
      list.count = 0;
    }
  }
};

FreeListDrain freeListDrain;

// The request has been counted already.
bool requestFails() noexcept {
  if (platformState.heap.failAt == 0) return false;
  if (platformState.heap.requests == platformState.heap.failAt) return true;
  return platformState.heap.sticky && platformState.heap.requests > platformState.heap.failAt;
}

}  // namespace

void *allocateCounted(std::size_t size) noexcept {
  if (requestFails()) return nullptr;
  const std::uint32_t sizeClass = size <= LargestClassBytes ? smallClassOf(size) : UncachedClass;
  if (sizeClass != UncachedClass) {
    FreeList &list = platformState.heap.freeLists[sizeClass];
    if (list.head != nullptr) {
      FreeBlock *block = list.head;
      SEPFMT_HEAP_UNPOISON(block, classBytes(sizeClass));
      list.head = block->next;
      --list.count;
      ++platformState.heap.live;
      return block;
    }
  }
  const std::size_t usable = sizeClass != UncachedClass ? classBytes(sizeClass) : size;
  if (usable > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto *header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + usable));
  if (header == nullptr) return nullptr;
  header->sizeClass = sizeClass;
  ++platformState.heap.live;
  return header + 1;
}

void releaseToSystem(void *block) noexcept {
  --platformState.heap.live;
  std::free(static_cast<BlockHeader *>(block) - 1);
}

}  // namespace heapdetail

void heapFailAt(std::uint32_t nth, bool sticky) noexcept {
  platformState.heap.failAt = nth == 0 ? 0 : platformState.heap.requests + nth;
  platformState.heap.sticky = sticky;
}

std::uint32_t heapRequestCount() noexcept {
  return platformState.heap.requests;
}

std::uint32_t heapLiveBlocks() noexcept {
  return platformState.heap.live;
}

void heapResetCounters() noexcept {
  platformState.heap.requests = 0;
  platformState.heap.failAt = 0;
  platformState.heap.sticky = false;
}

}  // namespace sepfmt::platform
