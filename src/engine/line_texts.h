// The texts that frame the fields of an output line.
#pragma once

#include <string_view>

#include "engine/engine_state.h"

namespace sepfmt::engine {

inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view LfLineEnd = "\n";  // with RPX_OPTION_LF_LINE_ENDS
inline constexpr const char *EmptyText = "";

// Written in front of the first field of a line; empty while no text is loaded.
inline const char *lineStart() {
  const char *text = engineState.loaded.lineStartText;
  return text != nullptr ? text : EmptyText;
}

}  // namespace sepfmt::engine
