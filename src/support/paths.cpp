/*
 * Splits paths and brings them to one form. Both the search for a directory's last character and
 * the slash replacement step with AnsiNext, so a trail byte with a separator's value is left
 * alone.
 */
#include "support/paths.h"

#include "platform/code_page.h"
#include "platform/path_runtime.h"
#include "support/strings.h"

namespace sepfmt::support {

std::uint16_t splitPath(const char *path, char *drive, char *dir, char *name, char *ext) {
  const std::uint16_t flags = platform::fnsplit(path, drive, dir, name, ext);
  if (dir != nullptr && dir[0] != '\0') {
    // The last character, found by stepping: a trail byte is no separator.
    const char *last = dir;
    for (const char *p = dir; *p != '\0'; p = platform::AnsiNext(p)) last = p;
    // "\docs" becomes "\docs\", while a root "\" stays as it is.
    if (*last != '/' && *last != '\\') appendString(dir, "\\");
  }
  return flags;
}

void slashesToBackslashes(char *text) {
  for (char *p = text; *p != '\0'; p = platform::AnsiNext(p)) {
    if (*p == '/') *p = '\\';
  }
}

char *normalizePath(const char *path) {
  char absolute[NormalizedPathSize];
  if (platform::fullpath(absolute, path, sizeof absolute) == nullptr) return nullptr;
  // The buffer dies with this call, so the caller gets a heap copy.
  char *copy = duplicateString(absolute);
  if (copy == nullptr) return nullptr;
  platform::AnsiLower(copy);
  slashesToBackslashes(copy);
  return copy;
}

}  // namespace sepfmt::support
