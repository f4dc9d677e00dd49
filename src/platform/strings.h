// This platform's stand-ins for the Windows string services, the code page
// and the version query, and the run-time roles that the support library
// rests on (wsprintf, fnsplit, fullpath).
#pragma once

#include <cstdint>

namespace sepfmt::platform {

char *lstrcpy(char *dest, const char *src);
// Copies at most size - 1 bytes of src and a NUL.
char *lstrcpyn(char *dest, const char *src, int size);
char *lstrcat(char *dest, const char *src);
int lstrcmp(const char *a, const char *b);
int lstrcmpi(const char *a, const char *b);
int lstrlen(const char *text);

// The character after the one at `p`: two bytes on for a lead byte; stays at the NUL.
char *AnsiNext(const char *p);
// Lower-cases the text in place by the rules of the code page; returns it.
char *AnsiLower(char *text);
bool IsDBCSLeadByte(std::uint8_t byte);

// Code pages: 1252 (no lead bytes, the default) or 932 (Shift-JIS lead bytes).
// The default comes from SEPFMT_CODEPAGE; tests may select one directly.
inline constexpr std::uint16_t CodePageWestern = 1252;
inline constexpr std::uint16_t CodePageJapanese = 932;
std::uint16_t currentCodePage();
void setCodePage(std::uint16_t codePage);

// Low 16 bits: major version in the low byte, minor in the high byte.
std::uint32_t GetVersion();
// Tests select an earlier version (major, minor); 0, 0 restores 3.10.
void setVersionForTesting(std::uint8_t major, std::uint8_t minor);

// Formatted output as the module uses it: %d with 16-bit integers, %s, %%,
// field widths and the '-' flag. Returns the number of characters written.
int wsprintf(char *buffer, const char *format, ...);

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
