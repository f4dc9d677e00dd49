// Test helpers that select a code page or a Windows version for one scope
// and put the defaults back afterwards.
#pragma once

#include <cstdint>

#include "platform/code_page.h"
#include "platform/version.h"

namespace sepfmt::testing {

class ScopedCodePage {
 public:
  explicit ScopedCodePage(std::uint16_t codePage) : previous_(platform::currentCodePage()) {
    platform::setCodePage(codePage);
  }
  ~ScopedCodePage() { platform::setCodePage(previous_); }
  ScopedCodePage(const ScopedCodePage &) = delete;
  ScopedCodePage &operator=(const ScopedCodePage &) = delete;

 private:
  std::uint16_t previous_;
};

class ScopedVersion {
 public:
  ScopedVersion(std::uint8_t major, std::uint8_t minor) {
    platform::setVersionForTesting(major, minor);
  }
  ~ScopedVersion() { platform::setVersionForTesting(0, 0); }
  ScopedVersion(const ScopedVersion &) = delete;
  ScopedVersion &operator=(const ScopedVersion &) = delete;
};

}  // namespace sepfmt::testing
