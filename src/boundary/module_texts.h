// The user-visible texts and default separators, loaded by number from the
// string table of the module that serves (the engine state's
// resourceInstance): nine copies in the catalogue records and the four
// module-wide texts.
#pragma once

#include <cstdint>

namespace sepfmt::boundary {

// Text numbers of the string table.
inline constexpr std::uint16_t CsvNameText = 1000;
inline constexpr std::uint16_t TsvNameText = 1001;
inline constexpr std::uint16_t ChrNameText = 1002;
inline constexpr std::uint16_t FileDialogTitleText = 1003;
inline constexpr std::uint16_t CsvTypeText = 1004;
inline constexpr std::uint16_t TsvTypeText = 1005;
inline constexpr std::uint16_t ChrTypeText = 1006;
inline constexpr std::uint16_t LineStartText = 1007;
inline constexpr std::uint16_t CommaText = 1008;
inline constexpr std::uint16_t TabText = 1009;
inline constexpr std::uint16_t QuoteText = 1010;

// Loads every text and stores fresh copies: StatusOk, StatusTextMissing when
// a required text is absent (nothing is allocated then), or StatusNoMemory.
std::uint16_t loadTexts();
// Releases the nine catalogue copies and clears their pointers.
void releaseTexts();
// Releases the four module-wide texts and those that a later load replaced
// while instances were alive. Only at unload.
void releaseModuleWideTexts();

}  // namespace sepfmt::boundary
