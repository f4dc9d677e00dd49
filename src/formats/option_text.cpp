/*
 * Cuts a text to an instance's buffer with copyTextFitting, which copies a double-byte character
 * whole or not at all.
 */
#include "formats/option_text.h"

#include "platform/dialog_text.h"

namespace sepfmt::formats {

void storeOptionText(char (&buffer)[engine::TextBufferSize], const char *text) {
  platform::copyTextFitting(buffer, text, engine::TextBufferSize);
}

}  // namespace sepfmt::formats
