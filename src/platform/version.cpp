/*
 * Packs the version kept in the platform state into one word: 3.10 gives 0x0A03.
 */
#include "platform/version.h"

#include "platform/platform_state.h"

namespace sepfmt::platform {

std::uint32_t GetVersion() {
  const PlatformState::Loaded &loaded = platformState.loaded;
  return static_cast<std::uint32_t>(loaded.versionMajor) |
         (static_cast<std::uint32_t>(loaded.versionMinor) << 8);
}

void setVersionForTesting(std::uint8_t major, std::uint8_t minor) {
  // Only both zeros together restore; a zero in one part alone is stored as given.
  const bool restore = major == 0 && minor == 0;
  platformState.loaded.versionMajor = restore ? ReportedMajor : major;
  platformState.loaded.versionMinor = restore ? ReportedMinor : minor;
}

}  // namespace sepfmt::platform
