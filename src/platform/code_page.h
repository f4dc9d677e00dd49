// The ANSI code page and the services that step through and lower-case texts
// by its rules.
#pragma once

#include <cstdint>

namespace sepfmt::platform {

// Code pages: 1252 (no lead bytes, the default) or 932 (Shift-JIS lead bytes).
// The default comes from SEPFMT_CODEPAGE; tests may select one directly.
inline constexpr std::uint16_t CodePageWestern = 1252;
inline constexpr std::uint16_t CodePageJapanese = 932;
std::uint16_t currentCodePage();
void setCodePage(std::uint16_t codePage);

// The character after the one at `p`: two bytes on for a lead byte; stays at the NUL.
char *AnsiNext(const char *p);
// Lower-cases the text in place by the rules of the code page; returns it.
char *AnsiLower(char *text);
bool IsDBCSLeadByte(std::uint8_t byte);

}  // namespace sepfmt::platform
