// The catalogue records whose nine text pointers the start-up sets and clears:
// the display names of the three formats and the title and type name of the
// three file types, indexed CSV, TSV, CHR.
#pragma once

#include <cstddef>

#include "sepfmt/rpx.h"

namespace sepfmt::boundary {

inline constexpr std::size_t FormatCount = RPX_FORMAT_COUNT;

extern FormatEntry formatEntries[FormatCount];
extern FileTypeInfo fileTypeInfos[FormatCount];

}  // namespace sepfmt::boundary
