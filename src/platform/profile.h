// The profile (WIN.INI) over an INI file: $SEPFMT_PROFILE when set, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/sepfmt/win.ini. No file means no keys,
// and so does anything there but a regular file; of a regular file the first
// 64 KiB are read. The file is read again when it changes, so a per-key read
// costs no file access while it stays the same.
#pragma once

namespace sepfmt::platform {

// The key's text (or `defaultText` when absent) into buffer: at most
// size - 1 characters and a NUL. Returns the count copied.
int GetProfileString(const char *section, const char *key, const char *defaultText, char *buffer,
                     int size);
// The key's value as an optional sign and decimal digits; `defaultValue`
// when absent; 0 for a value that is not a number.
int GetProfileInt(const char *section, const char *key, int defaultValue);

// Checks the file for a change now (a job start does this); per-key reads
// between two checks are served from the cache.
void refreshProfile();

}  // namespace sepfmt::platform
