/*
 * Gives the module-wide pointers and handle storage, null until start-up loads them.
 */
#include "engine/module_state.h"

namespace sepfmt::engine {

char *lineStartText = nullptr;
char *commaText = nullptr;
char *tabText = nullptr;
char *quoteText = nullptr;

platform::ModuleHandle resourceInstance = 0;

}  // namespace sepfmt::engine
