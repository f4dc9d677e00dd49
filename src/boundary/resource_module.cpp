#include "boundary/resource_module.h"

#include "boundary/boundary_state.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "support/paths.h"
#include "support/strings.h"

namespace sepfmt::boundary {
namespace {

using platform::LoadFailureLimit;
using platform::ModuleHandle;

// The own module's path with its NUL must fit these bytes.
constexpr int ModulePathSize = 80;
constexpr char FallbackSuffix[] = "res";
// This platform's module suffix, in place of ".dll".
constexpr char ResourceModuleExtension[] = ".so";
constexpr std::uint16_t ProbeErrorMode =
    platform::SEM_NOOPENFILEERRORBOX | platform::SEM_FAILCRITICALERRORS;
constexpr std::uint32_t AcceptedResourceVersion = SEPFMT_RESOURCE_VERSION;
constexpr int LanguageMaxLength = 3;
// The base name and a language abbreviation, with the NUL.
constexpr int ResourceNameSize = sizeof ResourceBaseName - 1 + LanguageMaxLength + 1;
constexpr int MergedPathSize = support::SplitDriveSize + support::SplitDirSize + ResourceNameSize +
                               sizeof ResourceModuleExtension;

using ResourceVersionFunction = std::uint32_t (*)();

// Where the plug-in's own file lies: the drive and directory of its path.
struct ModuleLocation {
  char drive[support::SplitDriveSize];
  char dir[support::SplitDirSize];
};

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Length of the drive and directory part of a path: up to its last separator.
int directoryPartLength(const char *path) {
  int length = 0;
  for (int i = 0; path[i] != '\0'; ++i) {
    if (isSeparator(path[i])) length = i + 1;
  }
  return length;
}

// The drive and directory of the own module's file. False when the path does
// not fit the path limits whole: a cut path could name another directory, so
// no resource module is looked for then.
bool locateOwnModule(ModuleHandle own, ModuleLocation *location) {
  char path[ModulePathSize + 1];
  const int length = platform::GetModuleFileName(own, path, sizeof path);
  if (length <= 0 || length >= ModulePathSize) return false;
  platform::OemToAnsi(path, path);
  support::splitPath(path, location->drive, location->dir, nullptr, nullptr);
  if (location->dir[0] == '\0') return false;
  return platform::lstrlen(location->drive) + platform::lstrlen(location->dir) ==
         directoryPartLength(path);
}

void mergePath(char *path, const ModuleLocation &location, const char *name) {
  support::copyString(path, location.drive);
  if (location.dir[0] != '\0') {
    support::appendString(path, location.dir);
    if (!isSeparator(location.dir[platform::lstrlen(location.dir) - 1])) {
      support::appendString(path, "/");
    }
  }
  support::appendString(path, name);
  if (ResourceModuleExtension[0] != '.') support::appendString(path, ".");
  support::appendString(path, ResourceModuleExtension);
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
  char path[MergedPathSize];
  mergePath(path, location, name);
  *resourceModulePlace = probeResourceLibrary(path);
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
