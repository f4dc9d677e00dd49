#include "platform/dialog_text.h"

#include "platform/code_page.h"

namespace sepfmt::platform {

int copyTextFitting(char *buffer, const char *text, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  int length = 0;
  if (text != nullptr) {
    const int room = size - 1;
    while (length < room && text[length] != '\0') {
      const bool pair = IsDBCSLeadByte(static_cast<unsigned char>(text[length]));
      const int width = pair && length + 1 < room && text[length + 1] != '\0' ? 2 : 1;
      // A lead byte whose trail byte does not fit is left out with the rest.
      if (pair && width == 1) break;
      buffer[length] = text[length];
      if (width == 2) buffer[length + 1] = text[length + 1];
      length += width;
    }
  }
  buffer[length] = '\0';
  return length;
}

}  // namespace sepfmt::platform
