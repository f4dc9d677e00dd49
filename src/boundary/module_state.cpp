/*
 * Puts the boundary's state groups, and on a full reset the engine's too, back to their values
 * before load; callers release the held storage first.
 */
#include "boundary/module_state.h"

#include "boundary/boundary_state.h"
#include "engine/engine_state.h"
#include "platform/reset_group.h"

namespace sepfmt::boundary {

void resetInitializedState() noexcept {
  platform::resetGroup(boundaryState.initialized);
}

void resetModuleState() noexcept {
  platform::resetGroup(boundaryState.loaded);
  platform::resetGroup(boundaryState.initialized);
  engine::resetEngineState();
}

}  // namespace sepfmt::boundary
