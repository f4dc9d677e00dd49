/*
 * Names the first fault that keeps a text from being written, trying NUL, then length, then UTF-8;
 * checkValueText comes here when its quick ASCII test does not settle it.
 */
#include "host/values/text_check.h"

#include <cstdio>

#include "host/core/display_text.h"

namespace sepfmt::host {

std::string textFault(std::string_view text) {
  if (std::memchr(text.data(), '\0', text.size()) != nullptr)
    return "the text holds a NUL byte, where the plug-in would end it";
  if (text.size() > MaxValueBytes)
    return "a text of " + std::to_string(text.size()) + " bytes, more than the " +
           std::to_string(MaxValueBytes) + " the plug-in writes of one value";
  const std::size_t invalid = invalidUtf8At(text);
  if (invalid == ValidUtf8) return {};
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[invalid]));
  // `invalid` counts from 0, the message from 1.
  return std::string("the text is not UTF-8 (the byte ") + byte + " at byte " +
         std::to_string(invalid + 1) + " of the value)";
}

}  // namespace sepfmt::host
