/*
 * Holds the platform layer's single state record, constant-initialized before any code runs.
 */
#include "platform/platform_state.h"

#include "platform/reset_group.h"

namespace sepfmt::platform {

constinit PlatformState platformState;

void resetPlatformState() noexcept {
  resetGroup(platformState.loaded);
}

}  // namespace sepfmt::platform
