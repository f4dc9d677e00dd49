// Module load and unload, and the counted pair RPXINITIALIZE / RPXTERMINATE.
#include "boundary/boundary_state.h"
#include "boundary/decoded_records.h"
#include "boundary/entry_guard.h"
#include "boundary/instance_registry.h"
#include "boundary/module_state.h"
#include "boundary/module_texts.h"
#include "boundary/own_resources.h"
#include "boundary/resource_module.h"
#include "engine/engine_state.h"
#include "platform/modules.h"
#include "sepfmt/rpx.h"

namespace sepfmt::boundary {
namespace {

// LIBMAIN and WEP answer 1: the module stays loaded, the unload goes ahead.
constexpr std::uint16_t ModuleCallSucceeded = 1;

// The own module's handle: the address of this object, which lies inside the
// module's own file.
constexpr char ownModuleMarker = 0;

std::uint16_t exitHook(std::int16_t /*exitCode*/) {
  return ModuleCallSucceeded;
}

constexpr BoundaryState::Loaded &loaded = boundaryState.loaded;

// Gives the resource module back however often it is held.
void freeResourceModuleCompletely() {
  while (loaded.resourceModule != 0) freeResourceModule(&loaded.resourceModule);
}

// The shared object's start: register the own resources, then the platform's
// load routine.
__attribute__((constructor)) void loadModule() {
  void *own = const_cast<char *>(&ownModuleMarker);
  platform::setOwnModule(reinterpret_cast<platform::ModuleHandle>(own), &sepfmtOwnResources);
  LIBMAIN(own, 0, 0, nullptr);
}

// The shared object's end: the platform's unload routine, then release of
// everything the module still holds, as the platform would discard it, and
// the module's state back to before load.
__attribute__((destructor)) void unloadModule() {
  WEP(0);
  releaseAllInstances();
  releaseAllDecodedRecords();
  freeResourceModuleCompletely();
  releaseTexts();
  releaseModuleWideTexts();
  resetModuleState();
}

}  // namespace
}  // namespace sepfmt::boundary

using namespace sepfmt::boundary;

// The loader's, called once at load. A call from inside another entry point
// changes nothing and answers 0.
extern "C" uint16_t LIBMAIN(void *instance, uint16_t /*dataSegment*/, uint16_t /*heapSize*/,
                            const char * /*commandLine*/) {
  const EntryGuard guard;
  if (!guard.entered()) return 0;
  // The module heap is the process heap behind one allocation point: there
  // is no sharing flag to add here.
  loaded.ownInstance = reinterpret_cast<sepfmt::platform::ModuleHandle>(instance);
  return ModuleCallSucceeded;
}

extern "C" uint16_t WEP(int16_t exitCode) {
  return exitHook(exitCode);
}

extern "C" uint16_t RPXINITIALIZE(uint32_t /*reserved*/) {
  const EntryGuard guard;
  if (!guard.entered()) return ReenteredStatus;
  BoundaryState::Initialized &initialized = boundaryState.initialized;
  sepfmt::platform::ModuleHandle &resourceInstance =
      sepfmt::engine::engineState.loaded.resourceInstance;
  loaded.initCount = static_cast<std::int16_t>(loaded.initCount + 1);
  if (loaded.initCount > 1 && initialized.textsLoaded) return StatusOk;

  resourceInstance =
      loadResourceModule(loaded.ownInstance, ResourceBaseName, &loaded.resourceModule);
  const std::uint16_t status = loadTexts();
  if (status == StatusOk) {
    initialized.textsLoaded = true;
    return StatusOk;
  }
  initialized.textsLoaded = false;
  freeResourceModule(&loaded.resourceModule);
  loaded.resourceModule = 0;
  resourceInstance = loaded.ownInstance;
  return status;
}

extern "C" uint16_t RPXTERMINATE(void) {
  const EntryGuard guard;
  if (!guard.entered()) return ReenteredStatus;
  loaded.initCount = static_cast<std::int16_t>(loaded.initCount - 1);
  if (loaded.initCount > 0) return StatusOk;

  // Instances a host left behind go first: they were made from these texts.
  releaseAllInstances();
  freeResourceModule(&loaded.resourceModule);
  releaseTexts();
  resetInitializedState();
  return StatusOk;
}
