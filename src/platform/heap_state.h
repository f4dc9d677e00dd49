// The module heap's books: the request and block counts, the fault a test
// asked for, and the free lists of released small blocks. They live in the
// platform's part of the module state (platform/platform_state.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sepfmt::platform {

namespace heapdetail {

// In front of every block: the size class it was made for. Its size keeps
// the bytes handed out aligned as malloc aligns them.
struct alignas(alignof(std::max_align_t)) BlockHeader {
  std::uint32_t sizeClass;
};

// Usable bytes of the cached classes: 16, 32, 64 and 128. Larger blocks
// are not cached and carry UncachedClass.
inline constexpr std::size_t SmallestClassBytes = 16;
inline constexpr std::uint32_t ClassCount = 4;
inline constexpr std::size_t LargestClassBytes = SmallestClassBytes << (ClassCount - 1);
inline constexpr std::uint32_t UncachedClass = ClassCount;
// Released blocks kept per class; more go back to the process heap.
inline constexpr std::uint32_t CachedPerClass = 16;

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
  // Blocks a free list may hold: CachedPerClass, and 0 from the unload on,
  // when every block goes straight back.
  std::uint32_t cacheLimit = CachedPerClass;
  FreeList freeLists[ClassCount];
};

}  // namespace heapdetail
}  // namespace sepfmt::platform
