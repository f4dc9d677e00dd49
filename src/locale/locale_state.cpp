// The regional settings' part of the module state.
#include "locale/locale_state.h"

#include "platform/platform_state.h"
#include "platform/reset_group.h"

namespace sepfmt::locale {

constinit LocaleState localeState;

void resetLocaleState() noexcept {
  platform::resetGroup(localeState.job);
  platform::resetPlatformState();
}

}  // namespace sepfmt::locale
