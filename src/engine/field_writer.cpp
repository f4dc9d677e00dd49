#include "engine/field_writer.h"

#include <cstring>
#include <string_view>

#include "platform/code_page.h"

namespace sepfmt::engine {
namespace {

// The roles of the bytes the value holds, character by character.
std::uint8_t rolesIn(const JobSettings &settings, const char *text, std::size_t length) {
  std::uint8_t roles = 0;
  if (!settings.textByCharacter) return rolesOfBytes(settings, text, length);
  for (std::size_t at = 0; at < length; at += characterWidth(settings, text + at, length - at)) {
    roles |= settings.byteRoles[static_cast<unsigned char>(text[at])];
  }
  return roles;
}

// Whether the text holds `piece` (not empty), found by its first byte.
bool holdsText(const char *text, std::size_t length, std::string_view piece) {
  if (piece.empty()) return false;
  const char *const end = text + length;
  for (const char *at = text; static_cast<std::size_t>(end - at) >= piece.size(); ++at) {
    at = static_cast<const char *>(std::memchr(at, piece[0], static_cast<std::size_t>(end - at)));
    if (at == nullptr) return false;
    if (piece.size() == 1 ||
        std::string_view(at, static_cast<std::size_t>(end - at)).starts_with(piece)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::size_t characterWidth(const JobSettings &settings, const char *at, std::size_t left) {
  return settings.textByCharacter && left > 1 &&
                 platform::IsDBCSLeadByte(static_cast<std::uint8_t>(*at))
             ? 2
             : 1;
}

FieldShape standardShapeOf(const JobSettings &settings, bool textKind, bool guarded,
                           const char *text, std::size_t length) {
  FieldShape shape;
  shape.guarded = guarded;
  // A text is enclosed whatever it holds; only its quotes are to be found,
  // by one memchr where bytes are characters.
  if (textKind && !settings.textByCharacter) {
    shape.enclosed = true;
    shape.doubled = !settings.quote.empty() &&
                    ((length != 0 && std::memchr(text, settings.quote[0], length) != nullptr) ||
                     (guarded && settings.quote[0] == FormulaGuard));
    return shape;
  }
  const std::uint8_t roles = rolesIn(settings, text, length);
  shape.enclosed = textKind || guarded || (roles & JobSettings::Encloses) != 0;
  // The guard is part of the value: doubled too when it is the quote.
  shape.doubled = (roles & JobSettings::QuoteByte) != 0 ||
                  (guarded && !settings.quote.empty() && settings.quote[0] == FormulaGuard);
  return shape;
}

bool holdsLongSeparator(const JobSettings &settings, const char *text, std::size_t length) {
  return holdsText(text, length, settings.separator);
}

}  // namespace sepfmt::engine
