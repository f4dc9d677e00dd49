/*
 * Defines the single boundaryState, initialised statically, so no constructor runs at load.
 */
#include "boundary/boundary_state.h"

namespace sepfmt::boundary {

constinit BoundaryState boundaryState;

}  // namespace sepfmt::boundary
