// The engine's part of the module state (the layers' parts are gathered in
// boundary/module_state.h).
//
//   loaded  from load to unload: the four module-wide texts that the start-up
//           loads and every instance uses, and the module whose string table
//           and dialog templates serve (the language resource module while
//           one is loaded, else the own one). RPXTERMINATE leaves them: a
//           later full RPXINITIALIZE replaces the texts, the unload releases
//           them.
#pragma once

#include "platform/modules.h"

namespace sepfmt::engine {

struct EngineState {
  struct Loaded {
    char *lineStartText = nullptr;  // text 1007: in front of the first field of every line
    char *commaText = nullptr;      // text 1008: the separator of format id 0
    char *tabText = nullptr;        // text 1009: the separator of format id 1
    char *quoteText = nullptr;      // text 1010: the quote text every instance starts with
    platform::ModuleHandle resourceInstance = 0;
  } loaded;
};

// Hidden: the module's own, addressed directly, never through the GOT.
[[gnu::visibility("hidden")]] extern constinit EngineState engineState;

// Back to the state before load: this part and those of the layers below.
void resetEngineState() noexcept;

}  // namespace sepfmt::engine
