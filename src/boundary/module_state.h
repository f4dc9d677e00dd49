// The module's state, gathered. What the module keeps between calls lives in
// one record per layer, each in its own layer so that the layers' arrows
// hold, and each grouped by lifetime:
//
//   part                             loaded          initialized   job
//   platform::platformState          (and the heap)
//   locale::localeState                                            job
//   engine::engineState              loaded
//   boundary::boundaryState          loaded          initialized
//
// The last RPXTERMINATE releases what the initialized groups hold and resets
// them; the unload releases everything and resets every group. Each layer's
// reset also resets the layers below it, so a test puts the whole module (or
// the layers it links) back as it was before load in one call.
#pragma once

namespace sepfmt::boundary {

// After the last RPXTERMINATE released the instances and the catalogue texts.
void resetInitializedState() noexcept;
// After the unload released everything: every part back to before load.
void resetModuleState() noexcept;

}  // namespace sepfmt::boundary
