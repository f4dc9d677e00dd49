/*
 * Finds a string by its number with a linear scan of the module's resource table and copies it,
 * cut to the buffer, returning the bytes copied.
 */
#include <cstring>

#include "platform/modules.h"

namespace sepfmt::platform {

int LoadString(ModuleHandle module, std::uint16_t id, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  const ResourceTable *table = resourceTableOf(module);
  if (table == nullptr || table->strings == nullptr) return 0;
  for (std::uint16_t i = 0; i < table->stringCount; ++i) {
    const ResourceString &entry = table->strings[i];
    // An entry without text is passed over, so a later one with the same number can still answer.
    if (entry.id != id || entry.text == nullptr) continue;
    const std::size_t length = std::strlen(entry.text);
    const std::size_t room = static_cast<std::size_t>(size - 1);
    const std::size_t copied = length < room ? length : room;
    std::memcpy(buffer, entry.text, copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
  }
  return 0;
}

}  // namespace sepfmt::platform
