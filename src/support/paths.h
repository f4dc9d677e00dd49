// Path splitting and normalisation.
#pragma once

#include <cstdint>

namespace sepfmt::support {

// Buffer sizes that splitPath's outputs need, NUL included.
inline constexpr int SplitDriveSize = 3;
inline constexpr int SplitDirSize = 67;  // 65 characters, an added backslash, NUL
inline constexpr int SplitNameSize = 9;
inline constexpr int SplitExtSize = 5;
inline constexpr int NormalizedPathSize = 80;

// Splits `path` into its parts (each output may be null) and makes a
// non-empty directory end in a backslash. Returns the split's flags
// (platform::Fnsplit...).
std::uint16_t splitPath(const char *path, char *drive, char *dir, char *name, char *ext);
// In place, by character: every "/" becomes "\".
void slashesToBackslashes(char *text);
// A new absolute, lower-case path with backslashes, or null.
char *normalizePath(const char *path);

}  // namespace sepfmt::support
