// One entry point at a time. The host calls in on one thread and never from
// inside a call it made (a callback of a job, the dialog presenter). A call
// that comes in while another runs is refused before it touches anything:
// it would release or change what the running call still works with.
#pragma once

#include <cstdint>

#include "boundary/boundary_state.h"
#include "sepfmt/rpx.h"

namespace sepfmt::boundary {

// What an entry point with a status result answers when it is refused: the
// status of every other call the host was not to make.
inline constexpr std::uint16_t ReenteredStatus = StatusNullPointer;

class EntryGuard {
 public:
  EntryGuard() noexcept : entered_(!running()) { running() = true; }
  ~EntryGuard() {
    if (entered_) running() = false;
  }
  EntryGuard(const EntryGuard &) = delete;
  EntryGuard &operator=(const EntryGuard &) = delete;

  // False when another entry point is running: the call must do nothing.
  bool entered() const noexcept { return entered_; }

 private:
  static bool &running() noexcept { return boundaryState.loaded.entryPointRunning; }
  bool entered_;
};

}  // namespace sepfmt::boundary
