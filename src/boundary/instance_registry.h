// The instances this module handed out and that are still alive. A host
// holds a handle, not an address: a slot of this table and the generation of
// the instance that took it. Every instance gets a generation no earlier one
// had, so a handle of a released instance never matches a later one, even
// one that the heap placed at the same address.
//
// RPXTERMEXPORTFORMAT releases only live instances, and the last
// RPXTERMINATE releases whatever a host left behind.
#pragma once

#include <cstddef>

#include "engine/export_format.h"
#include "sepfmt/rpx.h"

namespace sepfmt::boundary {

// A live instance and whether a job runs on it: from a successful
// RPXSTARTJOB to a successful RPXENDJOB.
struct LiveInstance {
  engine::ExportFormat *instance;
  bool jobRunning;
};

// Records a live instance and answers its handle; null when the table has
// no room (the instance is then not handed out).
RpxInstance *registerInstance(engine::ExportFormat *instance);
// The live instance behind a host's handle, or null for any other value.
LiveInstance *findInstance(const RpxInstance *handle);
// Destroys and forgets a live instance; any other value is ignored.
void releaseInstance(const RpxInstance *handle);
void releaseAllInstances();
std::size_t liveInstanceCount();

}  // namespace sepfmt::boundary
