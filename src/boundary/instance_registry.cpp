#include "boundary/instance_registry.h"

#include "platform/heap.h"

namespace sepfmt::boundary {
namespace {

// A growable array of the live instances, in module storage.
struct Registry {
  engine::ExportFormat **entries = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;
};

Registry registry;

bool grow() {
  const std::size_t capacity = registry.capacity == 0 ? 8 : registry.capacity * 2;
  auto **entries = static_cast<engine::ExportFormat **>(
      platform::heapAlloc(capacity * sizeof(engine::ExportFormat *)));
  if (entries == nullptr) return false;
  for (std::size_t i = 0; i < registry.count; ++i) entries[i] = registry.entries[i];
  platform::heapFree(registry.entries);
  registry.entries = entries;
  registry.capacity = capacity;
  return true;
}

std::size_t indexOf(const void *handle) {
  for (std::size_t i = 0; i < registry.count; ++i) {
    if (registry.entries[i] == handle) return i;
  }
  return registry.count;
}

void releaseStorageWhenEmpty() {
  if (registry.count != 0) return;
  platform::heapFree(registry.entries);
  registry = Registry{};
}

}  // namespace

bool registerInstance(engine::ExportFormat *instance) {
  if (registry.count == registry.capacity && !grow()) return false;
  registry.entries[registry.count++] = instance;
  return true;
}

engine::ExportFormat *findInstance(const void *handle) {
  if (handle == nullptr) return nullptr;
  const std::size_t index = indexOf(handle);
  return index < registry.count ? registry.entries[index] : nullptr;
}

void releaseInstance(const void *handle) {
  if (handle == nullptr) return;
  const std::size_t index = indexOf(handle);
  if (index == registry.count) return;
  engine::ExportFormat *instance = registry.entries[index];
  registry.entries[index] = registry.entries[--registry.count];
  platform::heapDelete(instance);
  releaseStorageWhenEmpty();
}

void releaseAllInstances() {
  while (registry.count != 0) {
    engine::ExportFormat *instance = registry.entries[--registry.count];
    platform::heapDelete(instance);
  }
  releaseStorageWhenEmpty();
}

std::size_t liveInstanceCount() {
  return registry.count;
}

}  // namespace sepfmt::boundary
