/*
 * Defines the start-up variables with their starting values: no modules, counts, or texts.
 */
#include "boundary/startup_state.h"

namespace sepfmt::boundary {

platform::ModuleHandle ownInstance = 0;
platform::ModuleHandle resourceModule = 0;
std::uint16_t resourceLoadCount = 0;
std::int16_t initCount = 0;
bool textsLoaded = false;

}  // namespace sepfmt::boundary
