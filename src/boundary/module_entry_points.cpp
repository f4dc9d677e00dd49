// The entry points that answer from constants and the static catalogue.
#include "boundary/catalogue.h"
#include "sepfmt/rpx.h"

namespace {

// RPXGETPAGEN's answer.
constexpr std::uint16_t PageCount = 1;

}  // namespace

extern "C" uint16_t RPXGETVERSION(void) {
  return RPX_INTERFACE_VERSION;
}

extern "C" const FormatCatalogue *RPXGETEXPORTFORMATS(void) {
  return sepfmt::boundary::formatCatalogue();
}

extern "C" uint16_t RPXGETPAGEN(uint32_t /*reserved*/) {
  return PageCount;
}

// The module offers no error texts.
extern "C" const char *RPXGETERRORTEXT(uint32_t /*reserved*/) {
  return nullptr;
}
