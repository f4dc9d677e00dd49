#include "platform/modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/platform_state.h"

namespace sepfmt::platform {
namespace {

PlatformState::Loaded &loaded() {
  return platformState.loaded;
}

LoadedModule *findLoaded(ModuleHandle module) {
  if (module == 0) return nullptr;
  for (LoadedModule &entry : loaded().loadedModules) {
    if (entry.loads != 0 && entry.handle == reinterpret_cast<void *>(module)) return &entry;
  }
  return nullptr;
}

LoadedModule *freeSlot() {
  for (LoadedModule &entry : loaded().loadedModules) {
    if (entry.loads == 0) return &entry;
  }
  return nullptr;
}

// The absolute path of the file that holds `address`, or the empty text.
void recordPathOf(const void *address) {
  char(&ownModulePath)[PATH_MAX] = loaded().ownModulePath;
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
  loaded().ownModule = own;
  loaded().ownResourceTable = ownResources;
  recordPathOf(reinterpret_cast<const void *>(own));
}

const ResourceTable *resourceTableOf(ModuleHandle module) {
  if (module == 0) return nullptr;
  if (module == loaded().ownModule) return loaded().ownResourceTable;
  const LoadedModule *entry = findLoaded(module);
  if (entry == nullptr) return nullptr;
  return static_cast<const ResourceTable *>(dlsym(entry->handle, SEPFMT_RESOURCE_TABLE_SYMBOL));
}

ModuleHandle LoadLibrary(const char *path) {
  if (path == nullptr || !isRegularFilePath(path)) return 0;
  void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return 0;
  const auto module = reinterpret_cast<ModuleHandle>(handle);
  if (LoadedModule *entry = findLoaded(module)) {
    ++entry->loads;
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
  const LoadedModule *entry = findLoaded(module);
  if (entry == nullptr || name == nullptr) return nullptr;
  return dlsym(entry->handle, name);
}

void FreeLibrary(ModuleHandle module) {
  LoadedModule *entry = findLoaded(module);
  if (entry == nullptr) return;
  --entry->loads;
  dlclose(entry->handle);
}

std::uint16_t SetErrorMode(std::uint16_t mode) {
  const std::uint16_t previous = loaded().errorMode;
  loaded().errorMode = mode;
  return previous;
}

int GetModuleFileName(ModuleHandle module, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (module == 0 || module != loaded().ownModule) return 0;
  const char *ownModulePath = loaded().ownModulePath;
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
