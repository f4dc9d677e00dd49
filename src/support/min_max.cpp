#include "support/strings.h"

// The maximum takes the first value only when it is greater; the minimum
// takes the second when the first is greater or equal. So a NaN on either
// side gives the second value for the maximum and the first for the minimum.
namespace sepfmt::support {
namespace {

template <typename T>
T larger(T a, T b) {
  return a > b ? a : b;
}

template <typename T>
T smaller(T a, T b) {
  return a >= b ? b : a;
}

}  // namespace

std::int8_t maxInt8(std::int8_t a, std::int8_t b) {
  return larger(a, b);
}
std::uint8_t maxUInt8(std::uint8_t a, std::uint8_t b) {
  return larger(a, b);
}
std::int16_t maxInt16(std::int16_t a, std::int16_t b) {
  return larger(a, b);
}
std::uint16_t maxUInt16(std::uint16_t a, std::uint16_t b) {
  return larger(a, b);
}
std::int32_t maxInt32(std::int32_t a, std::int32_t b) {
  return larger(a, b);
}
std::uint32_t maxUInt32(std::uint32_t a, std::uint32_t b) {
  return larger(a, b);
}
double maxReal(double a, double b) {
  return larger(a, b);
}

std::int8_t minInt8(std::int8_t a, std::int8_t b) {
  return smaller(a, b);
}
std::uint8_t minUInt8(std::uint8_t a, std::uint8_t b) {
  return smaller(a, b);
}
std::int16_t minInt16(std::int16_t a, std::int16_t b) {
  return smaller(a, b);
}
std::uint16_t minUInt16(std::uint16_t a, std::uint16_t b) {
  return smaller(a, b);
}
std::int32_t minInt32(std::int32_t a, std::int32_t b) {
  return smaller(a, b);
}
std::uint32_t minUInt32(std::uint32_t a, std::uint32_t b) {
  return smaller(a, b);
}
double minReal(double a, double b) {
  return smaller(a, b);
}

}  // namespace sepfmt::support
