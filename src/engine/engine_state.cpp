/*
 * Defines the engine's state and resets its loaded group, then the locale layer's state.
 */
#include "engine/engine_state.h"

#include "locale/locale_state.h"
#include "platform/reset_group.h"

namespace sepfmt::engine {

constinit EngineState engineState;

void resetEngineState() noexcept {
  platform::resetGroup(engineState.loaded);
  locale::resetLocaleState();
}

}  // namespace sepfmt::engine
