#include "platform/heap.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sepfmt::platform
