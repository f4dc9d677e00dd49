// The static format catalogue: three formats, each with one file type. The
// nine text pointers are set by the start-up and cleared by the last stop.
#pragma once

#include <cstdint>

#include "sepfmt/rpx.h"

namespace sepfmt::boundary {

const FormatCatalogue *formatCatalogue();
// The file-type list handed out for a format: CSV for 0, TSV for 1, CHR for any other id.
const FileTypeList *fileTypesFor(std::uint32_t formatId);

}  // namespace sepfmt::boundary
