// Module-wide state of the start-up, one copy in the loaded module: the own
// module, the loaded language resource module, the counts of RPXINITIALIZE
// and of the resource module's loads, and whether the texts are loaded.
#pragma once

#include <cstdint>

#include "platform/modules.h"

namespace sepfmt::boundary {

extern platform::ModuleHandle ownInstance;     // stored by LIBMAIN
extern platform::ModuleHandle resourceModule;  // 0 while no resource module is loaded
extern std::uint16_t resourceLoadCount;        // how often resourceModule is held
extern std::int16_t initCount;                 // RPXINITIALIZE minus RPXTERMINATE, signed
// Set by a successful full RPXINITIALIZE, cleared by a failed one and by the
// release of the last RPXTERMINATE. Without the texts no instance is made, and
// a later RPXINITIALIZE does the full work again instead of only counting.
extern bool textsLoaded;

}  // namespace sepfmt::boundary
