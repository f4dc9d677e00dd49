// Null-tolerant text operations, character searches that step through
// double-byte characters, scanners and conversions.
//
// The plug-in itself calls copyString, appendString and compareStrings (for
// the module's texts and the resource module's path). Everything else here
// is the library's own offer, kept whole and tested, that no other part of
// the plug-in calls; the plug-in's link leaves it out.
#pragma once

#include <cstdint>

namespace sepfmt::support {

// The one shared empty text that a null text stands for.
extern const char emptyText[];

char *copyString(char *dest, const char *src);
char *appendString(char *dest, const char *src);
std::int16_t compareStrings(const char *a, const char *b);
std::int16_t compareStringsNoCase(const char *a, const char *b);
// Bounded copy: at most size - 1 bytes, never cutting a double-byte character
// on the copy that versions before 3.10 use.
char *copyStringN(char *dest, const char *src, std::uint16_t size);
// A new copy from the module heap, or null; null gives null.
char *duplicateString(const char *text);

void *copyBytes(void *dest, const void *src, std::uint16_t count);
void *moveBytes(void *dest, const void *src, std::uint16_t count);

// New texts from the module heap, released by the caller; null when the heap says no.
char *intToText(std::int16_t value, std::int16_t width);
char *realToText(double value, std::int16_t decimals);
std::int32_t textToLong(const char *text);
double textToReal(const char *text);

const char *findChar(const char *text, std::uint8_t byte);
const char *findCharN(const char *text, std::uint8_t byte, std::uint16_t count);
const char *skipChar(const char *text, std::uint8_t byte);
const char *skipCharN(const char *text, std::uint8_t byte, std::uint16_t count);

std::uint16_t trimTrailingBlanks(char *text);
std::uint16_t isPrintableChar(std::uint8_t byte);
std::uint16_t wordLength(const char *text);
std::uint16_t blankLength(const char *text);
std::uint16_t lineBreakLength(const char *position);

std::int8_t maxInt8(std::int8_t a, std::int8_t b);
std::uint8_t maxUInt8(std::uint8_t a, std::uint8_t b);
std::int16_t maxInt16(std::int16_t a, std::int16_t b);
std::uint16_t maxUInt16(std::uint16_t a, std::uint16_t b);
std::int32_t maxInt32(std::int32_t a, std::int32_t b);
std::uint32_t maxUInt32(std::uint32_t a, std::uint32_t b);
double maxReal(double a, double b);
std::int8_t minInt8(std::int8_t a, std::int8_t b);
std::uint8_t minUInt8(std::uint8_t a, std::uint8_t b);
std::int16_t minInt16(std::int16_t a, std::int16_t b);
std::uint16_t minUInt16(std::uint16_t a, std::uint16_t b);
std::int32_t minInt32(std::int32_t a, std::int32_t b);
std::uint32_t minUInt32(std::uint32_t a, std::uint32_t b);
double minReal(double a, double b);

}  // namespace sepfmt::support
