// The module heap: the one allocation point of the plug-in. Everything the
// module allocates (texts, instances, options blocks, joined values) comes
// from here and belongs to the module. Tests can make a request fail.
//
// A released block of up to 128 bytes goes to a short free list of its size
// class and serves the next request of that class; taking a block from a
// list and giving one back are inline, everything else is in heap.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/platform_state.h"

// GCC names AddressSanitizer by a macro, Clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define SEPFMT_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEPFMT_HEAP_SANITIZED 1
#endif
#endif

#if defined(SEPFMT_HEAP_SANITIZED)
#include <sanitizer/asan_interface.h>
#define SEPFMT_HEAP_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define SEPFMT_HEAP_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define SEPFMT_HEAP_POISON(address, size) ((void)(address), (void)(size))
#define SEPFMT_HEAP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace sepfmt::platform {

namespace heapdetail {

inline constexpr std::size_t classBytes(std::uint32_t sizeClass) {
  return SmallestClassBytes << sizeClass;
}

// The class of a request of at most LargestClassBytes, without a loop.
inline constexpr std::uint32_t smallClassOf(std::size_t size) {
  return size <= SmallestClassBytes
             ? 0
             : static_cast<std::uint32_t>(std::bit_width((size - 1) / SmallestClassBytes));
}

// The request is already counted.
void *allocateCounted(std::size_t size) noexcept;
// A block that no free list takes.
void releaseToSystem(void *block) noexcept;

}  // namespace heapdetail

// A block of at least `size` bytes, or null when the heap says no. The
// request counts, and a failure asked for by heapFailAt comes first, even
// when a cached block is at hand.
inline void *heapAlloc(std::size_t size) noexcept {
  using namespace heapdetail;
  HeapState &state = platformState.heap;
  ++state.requests;
  if (state.failAt == 0 && size <= LargestClassBytes) {
    const std::uint32_t sizeClass = smallClassOf(size);
    FreeList &list = state.freeLists[sizeClass];
    if (FreeBlock *block = list.head) {
      SEPFMT_HEAP_UNPOISON(block, classBytes(sizeClass));
      list.head = block->next;
      --list.count;
      ++state.live;
      return block;
    }
  }
  return allocateCounted(size);
}

// Releases a block from heapAlloc; null is ignored.
inline void heapFree(void *block) noexcept {
  using namespace heapdetail;
  if (block == nullptr) return;
  HeapState &state = platformState.heap;
  const std::uint32_t sizeClass = (static_cast<BlockHeader *>(block) - 1)->sizeClass;
  if (sizeClass < ClassCount) {
    FreeList &list = state.freeLists[sizeClass];
    if (list.count < state.cacheLimit) {
      auto *cached = static_cast<FreeBlock *>(block);
      cached->next = list.head;
      list.head = cached;
      ++list.count;
      --state.live;
      // A cached block is released: touching it is an error the sanitizer shows.
      SEPFMT_HEAP_POISON(block, classBytes(sizeClass));
      return;
    }
  }
  releaseToSystem(block);
}

// Fault injection for tests. The `nth` request counted from this call
// (1 = the next one) fails; with `sticky` every later request fails too.
// 0 switches failures off.
void heapFailAt(std::uint32_t nth, bool sticky = false) noexcept;
// Requests made since the last heapResetCounters, failed ones included.
std::uint32_t heapRequestCount() noexcept;
// Blocks handed out and not yet released.
std::uint32_t heapLiveBlocks() noexcept;
void heapResetCounters() noexcept;

// Constructs a T in module storage; null when the heap says no.
template <typename T, typename... Args>
T *heapNew(Args &&...args) noexcept {
  void *storage = heapAlloc(sizeof(T));
  if (storage == nullptr) return nullptr;
  return new (storage) T(static_cast<Args &&>(args)...);
}

// Destroys an object made by heapNew (through a virtual destructor when T has one).
template <typename T>
void heapDelete(T *object) noexcept {
  if (object == nullptr) return;
  object->~T();
  heapFree(static_cast<void *>(object));
}

}  // namespace sepfmt::platform
