#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sepfmt::platform {
namespace {

struct HeapGuard {
  HeapGuard() { heapResetCounters(); }
  ~HeapGuard() { heapFailAt(0); }
};

TEST(ModuleHeap, OneShotFailureHitsOnlyTheNthRequest) {
  HeapGuard guard;
  heapFailAt(2);
  void *first = heapAlloc(8);
  void *second = heapAlloc(8);
  void *third = heapAlloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(heapRequestCount(), 3u);
  heapFree(first);
  heapFree(third);
}

TEST(ModuleHeap, StickyFailureHoldsUntilSwitchedOff) {
  HeapGuard guard;
  heapFailAt(1, true);
  EXPECT_EQ(heapAlloc(8), nullptr);
  EXPECT_EQ(heapAlloc(8), nullptr);
  heapFailAt(0);
  void *block = heapAlloc(8);
  EXPECT_NE(block, nullptr);
  heapFree(block);
}

TEST(ModuleHeap, CountsLiveBlocks) {
  HeapGuard guard;
  const std::uint32_t before = heapLiveBlocks();
  void *a = heapAlloc(1);
  int *b = heapNew<int>(7);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, 7);
  EXPECT_EQ(heapLiveBlocks(), before + 2);
  heapFree(a);
  heapDelete(b);
  heapFree(nullptr);
  EXPECT_EQ(heapLiveBlocks(), before);
}

TEST(ModuleHeap, AReleasedBlockServedAgainStillCountsAndCanFail) {
  HeapGuard guard;
  const std::uint32_t before = heapLiveBlocks();
  void *first = heapAlloc(10);
  ASSERT_NE(first, nullptr);
  heapFree(first);
  EXPECT_EQ(heapLiveBlocks(), before);

  // A block of that size is at hand, and the request fails all the same.
  heapFailAt(1);
  EXPECT_EQ(heapAlloc(10), nullptr);
  EXPECT_EQ(heapLiveBlocks(), before);

  char *again = static_cast<char *>(heapAlloc(10));
  ASSERT_NE(again, nullptr);
  std::memset(again, 'x', 10);
  char *other = static_cast<char *>(heapAlloc(10));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, again);
  EXPECT_EQ(heapLiveBlocks(), before + 2);
  heapFree(again);
  heapFree(other);
  EXPECT_EQ(heapLiveBlocks(), before);
}

#if defined(SEPFMT_HEAP_SANITIZED)
// A block on a free list is released memory: writing to it must be reported,
// not pass silently because the process heap still owns it.
TEST(ModuleHeapDeathTest, WritingToACachedBlockIsReported) {
  HeapGuard guard;
  char *block = static_cast<char *>(heapAlloc(10));
  ASSERT_NE(block, nullptr);
  heapFree(block);
  volatile char *released = block;
  EXPECT_DEATH(released[0] = 'x', "use-after-poison");
  // Served again, the block is usable.
  char *again = static_cast<char *>(heapAlloc(10));
  ASSERT_EQ(again, block);
  again[0] = 'y';
  heapFree(again);
}
#endif

}  // namespace
}  // namespace sepfmt::platform
