// The platform's part of the module state: what the stand-ins for the
// system's services keep between calls, in one record (the other layers keep
// theirs in their own: locale/, engine/, boundary/; boundary/module_state.h
// gathers them).
//
//   loaded  from load to unload: the own module, the modules LoadLibrary
//           loaded, the error mode, the code page and Windows version in
//           force, the host's dialog presenter and the dialogs on screen.
//   heap    the module heap's books, from load until the last block goes
//           back, which can be after the unload routine: never reset; at
//           process end it drains its free lists itself (heap.cpp).
//
// The profile's cache (the system's copy of WIN.INI, in system storage) and
// the path builder's work area hold nothing a later call depends on and
// stay with their code.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/heap_state.h"
#include "platform/modules.h"
#include "platform/version.h"
#include "sepfmt/rpx.h"

namespace sepfmt::platform {

struct DialogState;

// A module loaded through LoadLibrary and not yet given back, so that a
// handle of a module given back is never passed to the loader again.
struct LoadedModule {
  void *handle = nullptr;
  std::uint32_t loads = 0;  // 0: the entry is free
};
inline constexpr int LoadedModuleCapacity = 16;

// The host's dialog presenter, registered by RPXSETDIALOGPRESENTER.
struct Presenter {
  RpxDialogPresenter show = nullptr;
  void *context = nullptr;
};

struct PlatformState {
  struct Loaded {
    // The own module: its handle, its built-in resources and its file path,
    // which is taken while the module is being loaded, before a host can
    // change the working directory that a relative load path depends on.
    ModuleHandle ownModule = 0;
    const ResourceTable *ownResourceTable = nullptr;
    char ownModulePath[PATH_MAX] = {};
    LoadedModule loadedModules[LoadedModuleCapacity] = {};
    std::uint16_t errorMode = 0;
    std::uint16_t codePage = 0;                 // 0 until the first query reads SEPFMT_CODEPAGE
    std::uint8_t versionMajor = ReportedMajor;  // what GetVersion reports
    std::uint8_t versionMinor = ReportedMinor;
    Presenter presenter;
    DialogState *activeDialogs = nullptr;  // innermost modal run first
  } loaded;
  heapdetail::HeapState heap;
};

// Hidden: the module's own, addressed directly, never through the GOT.
[[gnu::visibility("hidden")]] extern constinit PlatformState platformState;

// Back to the state before load, but for the heap's books.
void resetPlatformState() noexcept;

}  // namespace sepfmt::platform
