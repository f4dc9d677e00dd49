// The separator and quote texts of an instance live in buffers of 16
// characters and the NUL; every text that reaches them is cut to fit.
#pragma once

#include "engine/export_format.h"

namespace sepfmt::formats {

// Copies at most 16 characters of `text` (null: the empty text) and a NUL.
void storeOptionText(char (&buffer)[engine::TextBufferSize], const char *text);

}  // namespace sepfmt::formats
