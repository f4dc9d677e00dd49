// Module handles, library loading and string resources over dlopen.
#pragma once

#include <cstdint>

#include "platform/resource_table.h"

namespace sepfmt::platform {

// A module: the plug-in's own, or a loaded resource module. Values of 32 or
// less are load failures, as on the original platform.
using ModuleHandle = std::uintptr_t;
inline constexpr ModuleHandle LoadFailureLimit = 32;

// The plug-in's own module and its built-in resources. The module start-up
// registers them; LoadString and the dialogs consult them for that handle.
void setOwnModule(ModuleHandle own, const ResourceTable *ownResources);
// The resource table of a module: the own table, or the one a resource
// module exports; null when it has none.
const ResourceTable *resourceTableOf(ModuleHandle module);

// dlopen(RTLD_NOW | RTLD_LOCAL) of a path that names a regular file; 0 on
// failure, and for a name without a directory.
ModuleHandle LoadLibrary(const char *path);
void *GetProcAddress(ModuleHandle module, const char *name);
void FreeLibrary(ModuleHandle module);
// Keeps and returns the mode; there is nothing else to set here.
std::uint16_t SetErrorMode(std::uint16_t mode);
inline constexpr std::uint16_t SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr std::uint16_t SEM_NOOPENFILEERRORBOX = 0x8000;

// The module's file path into buffer (at most size bytes with the NUL);
// returns the count of characters, 0 on failure.
int GetModuleFileName(ModuleHandle module, char *buffer, int size);
// OEM to ANSI conversion; the same text on this platform. May work in place.
void OemToAnsi(const char *oem, char *ansi);

// Copies text `id` of the module's string table into buffer: at most
// size - 1 characters and a NUL. Returns the count, 0 when it does not exist.
int LoadString(ModuleHandle module, std::uint16_t id, char *buffer, int size);

}  // namespace sepfmt::platform
