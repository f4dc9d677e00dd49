// The test hooks that sepfmt-faults.so exports in addition to the entry points.
#include "fault_hooks.h"

#include "platform/code_page.h"
#include "platform/heap.h"
#include "platform/version.h"

// C linkage keeps each name unmangled for lookup by symbol, and default visibility exports it even
// where the build hides symbols by default.
#define SEPFMT_TEST_HOOK extern "C" __attribute__((visibility("default")))

// Any nonzero sticky counts as true, so 2 acts like 1; nth goes through unchanged.
SEPFMT_TEST_HOOK void SEPFMTTEST_HEAPFAILAT(uint32_t nth, uint16_t sticky) {
  sepfmt::platform::heapFailAt(nth, sticky != 0);
}

SEPFMT_TEST_HOOK uint32_t SEPFMTTEST_HEAPLIVEBLOCKS(void) {
  return sepfmt::platform::heapLiveBlocks();
}

SEPFMT_TEST_HOOK uint32_t SEPFMTTEST_HEAPREQUESTS(void) {
  return sepfmt::platform::heapRequestCount();
}

SEPFMT_TEST_HOOK void SEPFMTTEST_SETVERSION(uint8_t major, uint8_t minor) {
  sepfmt::platform::setVersionForTesting(major, minor);
}

SEPFMT_TEST_HOOK void SEPFMTTEST_SETCODEPAGE(uint16_t codePage) {
  sepfmt::platform::setCodePage(codePage);
}
