// The choice of the language resource module: sepfmt<language>.so next to the
// plug-in's own file, else the language-neutral sepfmtres.so, else none (the
// plug-in's own resources serve).
#pragma once

#include <cstdint>

#include "platform/modules.h"

namespace sepfmt::boundary {

inline constexpr char ResourceBaseName[] = "sepfmt";
inline constexpr int LanguageBufferSize = 10;

// The module to take texts and dialogs from: a resource module, held in
// *resourceModulePlace, or `own` when none is found or accepted.
platform::ModuleHandle loadResourceModule(platform::ModuleHandle own, const char *baseName,
                                          platform::ModuleHandle *resourceModulePlace);
// Loads a resource module and tests its version: the handle when accepted,
// 0 when the file lacks the version function or reports another version,
// the load's failure value (32 or less) when it cannot be loaded.
platform::ModuleHandle probeResourceLibrary(const char *path);
// The language abbreviation of the profile ("sLanguage" in "intl") into a
// buffer of LanguageBufferSize bytes; 1 when one is found, else 0.
std::uint16_t readLanguage(char *buffer);
// Gives one hold of the resource module back; the last one unloads it.
void freeResourceModule(platform::ModuleHandle *resourceModulePlace);

}  // namespace sepfmt::boundary
