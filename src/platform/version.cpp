#include "platform/version.h"

namespace sepfmt::platform {
namespace {

constexpr std::uint8_t ReportedMajor = 3;
constexpr std::uint8_t ReportedMinor = 10;

std::uint8_t versionMajor = ReportedMajor;
std::uint8_t versionMinor = ReportedMinor;

}  // namespace

std::uint32_t GetVersion() {
  return static_cast<std::uint32_t>(versionMajor) | (static_cast<std::uint32_t>(versionMinor) << 8);
}

void setVersionForTesting(std::uint8_t major, std::uint8_t minor) {
  const bool restore = major == 0 && minor == 0;
  versionMajor = restore ? ReportedMajor : major;
  versionMinor = restore ? ReportedMinor : minor;
}

}  // namespace sepfmt::platform
