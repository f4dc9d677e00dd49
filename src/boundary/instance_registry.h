// The instances this module handed out and that are still alive, so that
// RPXTERMEXPORTFORMAT releases only real ones and the last RPXTERMINATE
// releases whatever a host left behind.
#pragma once

#include <cstddef>

#include "engine/export_format.h"

namespace sepfmt::boundary {

// Records a live instance; false when the registry has no room (the
// instance is then not handed out).
bool registerInstance(engine::ExportFormat *instance);
// The live instance behind a host's handle, or null for any other pointer.
engine::ExportFormat *findInstance(const void *handle);
// Destroys and forgets a live instance; any other pointer is ignored.
void releaseInstance(const void *handle);
void releaseAllInstances();
std::size_t liveInstanceCount();

}  // namespace sepfmt::boundary
