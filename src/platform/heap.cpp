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

HeapState heapState;

namespace {

// At unload the cached blocks go back to the process heap, so nothing the
// module took stays behind it. Constant-initialized, so it exists before
// any other part of the module can allocate.
struct FreeListDrain {
  constexpr FreeListDrain() = default;
  ~FreeListDrain() {
    heapState.cacheLimit = 0;
    for (FreeList &list : heapState.freeLists) {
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
  if (heapState.failAt == 0) return false;
  if (heapState.requests == heapState.failAt) return true;
  return heapState.sticky && heapState.requests > heapState.failAt;
}

}  // namespace

void *allocateCounted(std::size_t size) noexcept {
  if (requestFails()) return nullptr;
  const std::uint32_t sizeClass = size <= LargestClassBytes ? smallClassOf(size) : UncachedClass;
  if (sizeClass != UncachedClass) {
    FreeList &list = heapState.freeLists[sizeClass];
    if (list.head != nullptr) {
      FreeBlock *block = list.head;
      SEPFMT_HEAP_UNPOISON(block, classBytes(sizeClass));
      list.head = block->next;
      --list.count;
      ++heapState.live;
      return block;
    }
  }
  const std::size_t usable = sizeClass != UncachedClass ? classBytes(sizeClass) : size;
  if (usable > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto *header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + usable));
  if (header == nullptr) return nullptr;
  header->sizeClass = sizeClass;
  ++heapState.live;
  return header + 1;
}

void releaseToSystem(void *block) noexcept {
  --heapState.live;
  std::free(static_cast<BlockHeader *>(block) - 1);
}

}  // namespace heapdetail

using heapdetail::heapState;

void heapFailAt(std::uint32_t nth, bool sticky) noexcept {
  heapState.failAt = nth == 0 ? 0 : heapState.requests + nth;
  heapState.sticky = sticky;
}

std::uint32_t heapRequestCount() noexcept {
  return heapState.requests;
}

std::uint32_t heapLiveBlocks() noexcept {
  return heapState.live;
}

void heapResetCounters() noexcept {
  heapState.requests = 0;
  heapState.failAt = 0;
  heapState.sticky = false;
}

}  // namespace sepfmt::platform
