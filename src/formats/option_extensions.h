// The extension bits an options block or record may carry, and when an
// instance needs the extended forms to carry what it holds.
#pragma once

#include <cstdint>
#include <cstring>

#include "sepfmt/rpx.h"

namespace sepfmt::formats {

// The bits this module acts on; any other bit is dropped when read.
inline constexpr std::uint16_t KnownExtensions =
    RPX_OPTION_STANDARD_QUOTING | RPX_OPTION_FORMULA_GUARD | RPX_OPTION_LF_LINE_ENDS;

// No bit and a quote of at most one character travel in the plain forms.
inline bool needsExtendedForm(std::uint16_t extensions, const char *quote) {
  return extensions != 0 || (quote[0] != '\0' && quote[1] != '\0');
}

}  // namespace sepfmt::formats
