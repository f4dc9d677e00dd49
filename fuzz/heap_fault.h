// One refused module heap request, chosen by the fuzz bytes, and whether a
// given call met it: a call that met it must answer StatusNoMemory (or, for
// a dialog, go on as if the dialog could not be shown).
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace sepfmt::fuzz {

class HeapFault {
 public:
  // Refuses the nth request from now (1 = the next one); 0 refuses none.
  void arm(std::uint32_t nth) {
    failingRequest_ = nth == 0 ? 0 : platform::heapRequestCount() + nth;
    platform::heapFailAt(nth);
  }
  void disarm() {
    platform::heapFailAt(0);
    failingRequest_ = 0;
  }
  // The absolute number of the refused request, as heapRequestCount counts; 0: none.
  std::uint32_t failingRequest() const { return failingRequest_; }

  // Marks the start of a call; metDuringCall then tells whether the refused
  // request came inside it.
  void beginCall() { requestsBefore_ = platform::heapRequestCount(); }
  bool metDuringCall() const {
    return failingRequest_ != 0 && requestsBefore_ < failingRequest_ &&
           platform::heapRequestCount() >= failingRequest_;
  }

 private:
  std::uint32_t failingRequest_ = 0;
  std::uint32_t requestsBefore_ = 0;
};

}  // namespace sepfmt::fuzz
