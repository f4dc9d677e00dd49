// Commas out of a numeric text, for the field path.
#pragma once

namespace sepfmt::engine {

// Removes every comma (0x2C) from the text in place; the other bytes keep
// their order. Whatever the regional settings say: a decimal comma goes too,
// a point or a space as thousands separator stays. Null is ignored.
void removeCommas(char *text);

}  // namespace sepfmt::engine
