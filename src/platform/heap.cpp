#include "platform/heap.h"

#include <cstdlib>

namespace sepfmt::platform {
namespace {

struct HeapState {
  std::uint32_t requests = 0;
  std::uint32_t live = 0;
  std::uint32_t failAt = 0;  // request number that fails; 0: none
  bool sticky = false;
};

HeapState heapState;

bool requestFails() noexcept {
  ++heapState.requests;
  if (heapState.failAt == 0) return false;
  if (heapState.requests == heapState.failAt) return true;
  return heapState.sticky && heapState.requests > heapState.failAt;
}

}  // namespace

void *heapAlloc(std::size_t size) noexcept {
  if (requestFails()) return nullptr;
  void *block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) ++heapState.live;
  return block;
}

void heapFree(void *block) noexcept {
  if (block == nullptr) return;
  --heapState.live;
  std::free(block);
}

void heapFailAt(std::uint32_t nth, bool sticky) noexcept {
  heapState.failAt = nth == 0 ? 0 : heapState.requests + nth;
  heapState.sticky = sticky;
}

std::uint32_t heapRequestCount() noexcept { return heapState.requests; }

std::uint32_t heapLiveBlocks() noexcept { return heapState.live; }

void heapResetCounters() noexcept {
  heapState.requests = 0;
  heapState.failAt = 0;
  heapState.sticky = false;
}

}  // namespace sepfmt::platform
