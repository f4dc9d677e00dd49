// A text the module heap gave out, taken as a string and released.
#pragma once

#include <string>

#include "platform/heap.h"

namespace sepfmt::support {

inline std::string adopt(char *text) {
  if (text == nullptr) return "<null>";
  std::string value = text;
  platform::heapFree(text);
  return value;
}

}  // namespace sepfmt::support
