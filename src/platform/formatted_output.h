// The platform's wsprintf.
#pragma once

namespace sepfmt::platform {

// Formatted output as the module uses it: %d with 16-bit integers, %s, %%,
// field widths and the '-' flag. Returns the number of characters written.
int wsprintf(char *buffer, const char *format, ...);

}  // namespace sepfmt::platform
