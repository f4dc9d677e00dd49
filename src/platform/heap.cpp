// The module heap over the process heap. Small blocks that are released go
// to a short free list of their size class and serve the next request of
// that class, so the text a writer joins for every field costs no malloc and
// no free in the steady state. Every request still counts and can still be
// made to fail; a cached block counts as released.
#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SEPFMT_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define SEPFMT_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define SEPFMT_POISON(address, size) ((void)(address), (void)(size))
#define SEPFMT_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace sepfmt::platform {
namespace {

// In front of every block: the size class it was made for. Its size keeps
// the bytes handed out aligned as malloc aligns them.
struct alignas(alignof(std::max_align_t)) BlockHeader {
  std::uint32_t sizeClass;
};

// Usable bytes of the cached classes; larger blocks are not cached.
constexpr std::size_t ClassBytes[] = {16, 32, 64, 128};
constexpr std::uint32_t ClassCount = sizeof ClassBytes / sizeof ClassBytes[0];
constexpr std::uint32_t UncachedClass = ClassCount;
// Released blocks kept per class; more go back to the process heap.
constexpr std::uint32_t CachedPerClass = 16;

struct FreeBlock {
  FreeBlock *next;
};

struct FreeList {
  FreeBlock *head = nullptr;
  std::uint32_t count = 0;
};

struct HeapState {
  std::uint32_t requests = 0;
  std::uint32_t live = 0;
  std::uint32_t failAt = 0;  // request number that fails; 0: none
  bool sticky = false;
  // Set at unload: from then on every block goes straight back.
  bool closed = false;
  FreeList freeLists[ClassCount];
};

HeapState heapState;

// At unload the cached blocks go back to the process heap, so nothing the
// module took stays behind it. Constant-initialized, so it exists before
// any other part of the module can allocate.
struct FreeListDrain {
  constexpr FreeListDrain() = default;
  ~FreeListDrain() {
    heapState.closed = true;
    for (FreeList &list : heapState.freeLists) {
      while (list.head != nullptr) {
        FreeBlock *block = list.head;
        SEPFMT_UNPOISON(block, sizeof *block);
        list.head = block->next;
        std::free(reinterpret_cast<BlockHeader *>(block) - 1);
      }
      list.count = 0;
    }
  }
};

FreeListDrain freeListDrain;

bool requestFails() noexcept {
  ++heapState.requests;
  if (heapState.failAt == 0) return false;
  if (heapState.requests == heapState.failAt) return true;
  return heapState.sticky && heapState.requests > heapState.failAt;
}

std::uint32_t sizeClassOf(std::size_t size) {
  for (std::uint32_t sizeClass = 0; sizeClass < ClassCount; ++sizeClass) {
    if (size <= ClassBytes[sizeClass]) return sizeClass;
  }
  return UncachedClass;
}

}  // namespace

void *heapAlloc(std::size_t size) noexcept {
  if (requestFails()) return nullptr;
  const std::uint32_t sizeClass = sizeClassOf(size);
  if (sizeClass != UncachedClass) {
    FreeList &list = heapState.freeLists[sizeClass];
    if (list.head != nullptr) {
      FreeBlock *block = list.head;
      SEPFMT_UNPOISON(block, ClassBytes[sizeClass]);
      list.head = block->next;
      --list.count;
      ++heapState.live;
      return block;
    }
  }
  const std::size_t usable = sizeClass != UncachedClass ? ClassBytes[sizeClass] : size;
  if (usable > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto *header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + usable));
  if (header == nullptr) return nullptr;
  header->sizeClass = sizeClass;
  ++heapState.live;
  return header + 1;
}

void heapFree(void *block) noexcept {
  if (block == nullptr) return;
  --heapState.live;
  BlockHeader *header = static_cast<BlockHeader *>(block) - 1;
  const std::uint32_t sizeClass = header->sizeClass;
  if (sizeClass != UncachedClass && !heapState.closed) {
    FreeList &list = heapState.freeLists[sizeClass];
    if (list.count < CachedPerClass) {
      auto *cached = static_cast<FreeBlock *>(block);
      cached->next = list.head;
      list.head = cached;
      ++list.count;
      // A cached block is released: touching it is an error the sanitizer shows.
      SEPFMT_POISON(block, ClassBytes[sizeClass]);
      return;
    }
  }
  std::free(header);
}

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
