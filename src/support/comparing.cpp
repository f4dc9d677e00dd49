#include "platform/strings.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

// The sign of a comparison, so that no difference is lost in 16 bits.
std::int16_t signOf(int result) {
  return static_cast<std::int16_t>((result > 0) - (result < 0));
}

const char *orEmpty(const char *text) {
  return text != nullptr ? text : emptyText;
}

}  // namespace

std::int16_t compareStrings(const char *a, const char *b) {
  return signOf(platform::lstrcmp(orEmpty(a), orEmpty(b)));
}

std::int16_t compareStringsNoCase(const char *a, const char *b) {
  return signOf(platform::lstrcmpi(orEmpty(a), orEmpty(b)));
}

}  // namespace sepfmt::support
