// The module heap: the one allocation point of the plug-in. Everything the
// module allocates (texts, instances, options blocks, joined values) comes
// from here and belongs to the module. Tests can make a request fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace sepfmt::platform {

// A block of at least `size` bytes, or null when the heap says no.
void *heapAlloc(std::size_t size) noexcept;
// Releases a block from heapAlloc; null is ignored.
void heapFree(void *block) noexcept;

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
