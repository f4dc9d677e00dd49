#include "platform/modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace sepfmt::platform {
namespace {

// The own module: its handle, its built-in resources and its file path, which
// is taken while the module is being loaded, before a host can change the
// working directory that a relative load path depends on.
ModuleHandle ownModule = 0;
const ResourceTable *ownResourceTable = nullptr;
char ownModulePath[PATH_MAX];

// The modules loaded through LoadLibrary and not yet given back, so that a
// handle of a module given back is never passed to the loader again.
struct LoadedModule {
  void *handle;
  std::uint32_t loads;
};
constexpr int LoadedModuleCapacity = 16;
LoadedModule loadedModules[LoadedModuleCapacity];

std::uint16_t errorMode = 0;

LoadedModule *findLoaded(ModuleHandle module) {
  if (module == 0) return nullptr;
  for (LoadedModule &entry : loadedModules) {
    if (entry.loads != 0 && entry.handle == reinterpret_cast<void *>(module)) return &entry;
  }
  return nullptr;
}

LoadedModule *freeSlot() {
  for (LoadedModule &entry : loadedModules) {
    if (entry.loads == 0) return &entry;
  }
  return nullptr;
}

// The absolute path of the file that holds `address`, or the empty text.
void recordPathOf(const void *address) {
  ownModulePath[0] = '\0';
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return;
  const std::size_t nameLength = std::strlen(info.dli_fname);
  if (info.dli_fname[0] == '/') {
    if (nameLength < sizeof ownModulePath)
      std::memcpy(ownModulePath, info.dli_fname, nameLength + 1);
    return;
  }
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return;
  const std::size_t directoryLength = std::strlen(directory);
  if (directoryLength + 1 + nameLength >= sizeof ownModulePath) return;
  std::memcpy(ownModulePath, directory, directoryLength);
  ownModulePath[directoryLength] = '/';
  std::memcpy(ownModulePath + directoryLength + 1, info.dli_fname, nameLength + 1);
}

// A module is loaded from a path that names a regular file: the loader would
// wait inside its open of a FIFO for a writer, and a name without a
// directory would be searched for elsewhere than the path says.
bool isRegularFilePath(const char *path) {
  struct stat status {};
  return std::strchr(path, '/') != nullptr && ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void setOwnModule(ModuleHandle own, const ResourceTable *ownResources) {
  ownModule = own;
  ownResourceTable = ownResources;
  recordPathOf(reinterpret_cast<const void *>(own));
}

const ResourceTable *resourceTableOf(ModuleHandle module) {
  if (module == 0) return nullptr;
  if (module == ownModule) return ownResourceTable;
  const LoadedModule *loaded = findLoaded(module);
  if (loaded == nullptr) return nullptr;
  return static_cast<const ResourceTable *>(dlsym(loaded->handle, SEPFMT_RESOURCE_TABLE_SYMBOL));
}

ModuleHandle LoadLibrary(const char *path) {
  if (path == nullptr || !isRegularFilePath(path)) return 0;
  void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return 0;
  const auto module = reinterpret_cast<ModuleHandle>(handle);
  if (LoadedModule *loaded = findLoaded(module)) {
    ++loaded->loads;
    return module;
  }
  LoadedModule *slot = freeSlot();
  if (slot == nullptr) {
    dlclose(handle);
    return 0;
  }
  *slot = LoadedModule{handle, 1};
  return module;
}

void *GetProcAddress(ModuleHandle module, const char *name) {
  const LoadedModule *loaded = findLoaded(module);
  if (loaded == nullptr || name == nullptr) return nullptr;
  return dlsym(loaded->handle, name);
}

void FreeLibrary(ModuleHandle module) {
  LoadedModule *loaded = findLoaded(module);
  if (loaded == nullptr) return;
  --loaded->loads;
  dlclose(loaded->handle);
}

std::uint16_t SetErrorMode(std::uint16_t mode) {
  const std::uint16_t previous = errorMode;
  errorMode = mode;
  return previous;
}

int GetModuleFileName(ModuleHandle module, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (module == 0 || module != ownModule) return 0;
  const std::size_t length = std::strlen(ownModulePath);
  const auto room = static_cast<std::size_t>(size - 1);
  const std::size_t copied = length < room ? length : room;
  std::memcpy(buffer, ownModulePath, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

void OemToAnsi(const char *oem, char *ansi) {
  if (oem == nullptr || ansi == nullptr || oem == ansi) return;
  std::memmove(ansi, oem, std::strlen(oem) + 1);
}

}  // namespace sepfmt::platform
