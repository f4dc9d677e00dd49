// This platform's stand-ins for the Windows string services: copying,
// appending, comparing and measuring NUL-terminated texts.
#pragma once

namespace sepfmt::platform {

char *lstrcpy(char *dest, const char *src);
// Copies at most size - 1 bytes of src and a NUL.
char *lstrcpyn(char *dest, const char *src, int size);
char *lstrcat(char *dest, const char *src);
int lstrcmp(const char *a, const char *b);
// Single-byte characters compare in the code page's lower case.
int lstrcmpi(const char *a, const char *b);
int lstrlen(const char *text);

}  // namespace sepfmt::platform
