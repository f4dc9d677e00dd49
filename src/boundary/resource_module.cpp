#include "boundary/resource_module.h"

#include <climits>

#include "boundary/boundary_state.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "support/strings.h"

namespace sepfmt::boundary {
namespace {

using platform::LoadFailureLimit;
using platform::ModuleHandle;

constexpr char FallbackSuffix[] = "res";
// This platform's module suffix, in place of ".dll".
constexpr char ResourceModuleExtension[] = ".so";
constexpr std::uint16_t ProbeErrorMode =
    platform::SEM_NOOPENFILEERRORBOX | platform::SEM_FAILCRITICALERRORS;
constexpr std::uint32_t AcceptedResourceVersion = SEPFMT_RESOURCE_VERSION;
constexpr int LanguageMaxLength = 3;
// The base name and a language abbreviation, with the NUL.
constexpr int ResourceNameSize = sizeof ResourceBaseName - 1 + LanguageMaxLength + 1;
// Every path here, with its NUL, fits what the system takes for one.
constexpr int PathSize = PATH_MAX;

using ResourceVersionFunction = std::uint32_t (*)();

// Where the plug-in's own file lies: its directory, with the final
// separator, at its real length.
struct ModuleLocation {
  char directory[PathSize];
  int length = 0;
};

// Length of the directory part of a path: up to its last "/", the one
// separator of this platform's paths (a backslash is part of a name).
int directoryPartLength(const char *path) {
  int length = 0;
  for (int i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/') length = i + 1;
  }
  return length;
}

// The directory of the own module's file. False when the module has no path
// with a directory, or one that the buffer would cut: a cut path could name
// another directory, so no resource module is looked for then.
bool locateOwnModule(ModuleHandle own, ModuleLocation *location) {
  const int length = platform::GetModuleFileName(own, location->directory, PathSize);
  if (length <= 0 || length >= PathSize - 1) return false;
  platform::OemToAnsi(location->directory, location->directory);
  location->length = directoryPartLength(location->directory);
  location->directory[location->length] = '\0';
  return location->length > 0;
}

// The candidate's path: the own directory, the name and the module suffix.
// False when it would not fit a path.
bool mergePath(char *path, const ModuleLocation &location, const char *name) {
  const int nameLength = platform::lstrlen(name);
  if (location.length + nameLength + static_cast<int>(sizeof ResourceModuleExtension) > PathSize) {
    return false;
  }
  support::copyString(path, location.directory);
  support::appendString(path, name);
  support::appendString(path, ResourceModuleExtension);
  return true;
}

bool isLanguageAbbreviation(const char *text) {
  int length = 0;
  for (; text[length] != '\0'; ++length) {
    const char c = text[length];
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit || length == LanguageMaxLength) return false;
  }
  return length > 0;
}

// Probes the candidate; an accepted module is held once more and returned.
ModuleHandle tryCandidate(const ModuleLocation &location, const char *name,
                          ModuleHandle *resourceModulePlace) {
  char path[PathSize];
  *resourceModulePlace = mergePath(path, location, name) ? probeResourceLibrary(path) : 0;
  if (*resourceModulePlace > LoadFailureLimit) {
    ++boundaryState.loaded.resourceLoadCount;
    return *resourceModulePlace;
  }
  *resourceModulePlace = 0;
  return 0;
}

}  // namespace

ModuleHandle loadResourceModule(ModuleHandle own, const char *baseName,
                                ModuleHandle *resourceModulePlace) {
  if (*resourceModulePlace != 0) {
    ++boundaryState.loaded.resourceLoadCount;
    return *resourceModulePlace;
  }
  boundaryState.loaded.resourceLoadCount = 0;
  if (platform::lstrlen(baseName) + LanguageMaxLength >= ResourceNameSize) return own;

  char fallbackName[ResourceNameSize];
  support::copyString(fallbackName, baseName);
  support::appendString(fallbackName, FallbackSuffix);

  ModuleLocation location;
  if (!locateOwnModule(own, &location)) return own;

  char name[ResourceNameSize];
  char language[LanguageBufferSize];
  if (readLanguage(language) != 0) {
    support::copyString(name, baseName);
    support::appendString(name, language);
  } else {
    support::copyString(name, fallbackName);
  }

  if (const ModuleHandle found = tryCandidate(location, name, resourceModulePlace)) return found;
  if (support::compareStrings(name, fallbackName) == 0) return own;
  if (const ModuleHandle found = tryCandidate(location, fallbackName, resourceModulePlace)) {
    return found;
  }
  return own;
}

ModuleHandle probeResourceLibrary(const char *path) {
  const std::uint16_t previousMode = platform::SetErrorMode(ProbeErrorMode);
  const ModuleHandle module = platform::LoadLibrary(path);
  platform::SetErrorMode(previousMode);
  if (module <= LoadFailureLimit) return module;

  void *address = platform::GetProcAddress(module, SEPFMT_RESOURCE_VERSION_SYMBOL);
  if (address == nullptr) {
    platform::FreeLibrary(module);
    return 0;
  }
  const auto version = reinterpret_cast<ResourceVersionFunction>(address);
  if (version() != AcceptedResourceVersion) {
    platform::FreeLibrary(module);
    return 0;
  }
  return module;
}

std::uint16_t readLanguage(char *buffer) {
  // The language is read once per full initialization, from the file as it is now.
  platform::refreshProfile();
  const int count = platform::GetProfileString("intl", "sLanguage", "", buffer, LanguageBufferSize);
  // Only a short abbreviation of letters and digits makes a file name next to
  // the plug-in; any other value counts as absent.
  return count > 0 && isLanguageAbbreviation(buffer) ? 1 : 0;
}

void freeResourceModule(ModuleHandle *resourceModulePlace) {
  if (*resourceModulePlace == 0) return;
  --boundaryState.loaded.resourceLoadCount;
  if (boundaryState.loaded.resourceLoadCount == 0) {
    platform::FreeLibrary(*resourceModulePlace);
    *resourceModulePlace = 0;
  }
}

}  // namespace sepfmt::boundary
