// Module-wide state that the start-up loads and the instances use: the four
// module-wide texts and the module whose string table and dialog templates
// serve (the language resource module while one is loaded, else the own one).
#pragma once

#include "platform/modules.h"

namespace sepfmt::engine {

extern char *lineStartText;  // text 1007: in front of the first field of every line
extern char *commaText;      // text 1008: the separator of format id 0
extern char *tabText;        // text 1009: the separator of format id 1
extern char *quoteText;      // text 1010: the quote text every instance starts with

extern platform::ModuleHandle resourceInstance;

}  // namespace sepfmt::engine
