// Module load and unload, and the counted pair RPXINITIALIZE / RPXTERMINATE.
#include "boundary/decoded_records.h"
#include "boundary/entry_guard.h"
#include "boundary/instance_registry.h"
#include "boundary/module_texts.h"
#include "boundary/own_resources.h"
#include "boundary/resource_module.h"
#include "boundary/startup_state.h"
#include "engine/module_state.h"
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

// Gives the resource module back however often it is held.
void freeResourceModuleCompletely() {
  while (resourceModule != 0) freeResourceModule(&resourceModule);
}

// The shared object's start: register the own resources, then the platform's
// load routine.
__attribute__((constructor)) void loadModule() {
  void *own = const_cast<char *>(&ownModuleMarker);
  platform::setOwnModule(reinterpret_cast<platform::ModuleHandle>(own), &sepfmtOwnResources);
  LIBMAIN(own, 0, 0, nullptr);
}

// The shared object's end: the platform's unload routine, then release of
// everything the module still holds, as the platform would discard it.
__attribute__((destructor)) void unloadModule() {
  WEP(0);
  releaseAllInstances();
  releaseAllDecodedRecords();
  freeResourceModuleCompletely();
  releaseTexts();
  releaseModuleWideTexts();
  textsLoaded = false;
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
  ownInstance = reinterpret_cast<sepfmt::platform::ModuleHandle>(instance);
  return ModuleCallSucceeded;
}

extern "C" uint16_t WEP(int16_t exitCode) {
  return exitHook(exitCode);
}

extern "C" uint16_t RPXINITIALIZE(uint32_t /*reserved*/) {
  const EntryGuard guard;
  if (!guard.entered()) return ReenteredStatus;
  initCount = static_cast<std::int16_t>(initCount + 1);
  if (initCount > 1 && textsLoaded) return StatusOk;

  sepfmt::engine::resourceInstance =
      loadResourceModule(ownInstance, ResourceBaseName, &resourceModule);
  const std::uint16_t status = loadTexts();
  if (status == StatusOk) {
    textsLoaded = true;
    return StatusOk;
  }
  textsLoaded = false;
  freeResourceModule(&resourceModule);
  resourceModule = 0;
  sepfmt::engine::resourceInstance = ownInstance;
  return status;
}

extern "C" uint16_t RPXTERMINATE(void) {
  const EntryGuard guard;
  if (!guard.entered()) return ReenteredStatus;
  initCount = static_cast<std::int16_t>(initCount - 1);
  if (initCount > 0) return StatusOk;

  // Instances a host left behind go first: they were made from these texts.
  releaseAllInstances();
  freeResourceModule(&resourceModule);
  releaseTexts();
  textsLoaded = false;
  return StatusOk;
}
