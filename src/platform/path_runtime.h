// The run time's path services that the support library's path splitting
// rests on: fnsplit and fullpath, with the limits of the 16-bit run time.
#pragma once

#include <cstdint>

namespace sepfmt::platform {

// The run time's fnsplit: splits a path into drive, directory, name and
// extension (each output may be null), with the limits of the 16-bit run
// time. Returns the flags below.
inline constexpr std::uint16_t FnsplitWildcards = 1;
inline constexpr std::uint16_t FnsplitExtension = 2;
inline constexpr std::uint16_t FnsplitFilename = 4;
inline constexpr std::uint16_t FnsplitDirectory = 8;
inline constexpr std::uint16_t FnsplitDrive = 16;
inline constexpr int FnsplitMaxPath = 80;
inline constexpr int FnsplitMaxDrive = 3;  // buffer sizes, NUL included
inline constexpr int FnsplitMaxDir = 66;
inline constexpr int FnsplitMaxFile = 9;
inline constexpr int FnsplitMaxExt = 5;
std::uint16_t fnsplit(const char *path, char *drive, char *dir, char *name, char *ext);

// The run time's fullpath: makes `path` absolute into `buffer` of `size`
// bytes, folding "." and ".." elements. Null when it does not fit.
char *fullpath(char *buffer, const char *path, int size);

}  // namespace sepfmt::platform
