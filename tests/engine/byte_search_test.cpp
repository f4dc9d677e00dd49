// The short searches of a byte at every position of the texts and windows
// they take, across the edges of their words: one byte, two apart, none,
// and bytes that differ from the one sought by one bit.
#include "engine/byte_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace sepfmt::testing {
namespace {

using engine::FourBytes;

constexpr char Sought = ',';

// A text of `length` bytes that differ from the one sought by one bit, the
// sought byte at each position of `at`.
std::string textWith(std::size_t length, std::initializer_list<std::size_t> at) {
  std::string text(length, static_cast<char>(Sought ^ 1));
  for (const std::size_t position : at) text[position] = Sought;
  return text;
}

TEST(ByteSearch, FindsTheFirstByteInTextsOfEveryLength) {
  for (std::size_t length = 0; length <= 20; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string none = textWith(length, {});
    EXPECT_EQ(engine::findByte(none.data(), length, Sought), length);
    for (std::size_t at = 0; at < length; ++at) {
      SCOPED_TRACE("at " + std::to_string(at));
      const std::string one = textWith(length, {at});
      EXPECT_EQ(engine::findByte(one.data(), length, Sought), at);
      // A second one further on does not move the first.
      const std::string two = textWith(length, {at, length - 1});
      EXPECT_EQ(engine::findByte(two.data(), length, Sought), at);
    }
  }
}

TEST(ByteSearch, MarksEachOfSixteenBytesByItsOwnBit) {
  const auto both = [](const std::string &window, char byte) {
    const std::uint32_t byWords = engine::sixteenBytesEqualByWords(window.data(), byte);
    EXPECT_EQ(engine::sixteenBytesEqual(window.data(), byte), byWords);
    return byWords;
  };
  EXPECT_EQ(both(textWith(16, {}), Sought), 0u);
  for (std::size_t at = 0; at < 16; ++at) {
    SCOPED_TRACE("at " + std::to_string(at));
    EXPECT_EQ(both(textWith(16, {at}), Sought), 1u << at);
    for (std::size_t second = at + 1; second < 16; ++second) {
      EXPECT_EQ(both(textWith(16, {at, second}), Sought), (1u << at) | (1u << second));
    }
  }
  // Bytes above 0x7F are bytes like any other.
  std::string high(16, '\x80');
  high[8] = '\xFF';
  EXPECT_EQ(both(high, '\xFF'), 1u << 8);
  EXPECT_EQ(both(high, '\x80'), 0xFFFFu & ~(1u << 8));
}

TEST(ByteSearch, MarksTheBytesOfFourAtEveryPosition) {
  const FourBytes four('"', ',', '\r', '\n');
  const char bytes[] = {'"', ',', '\r', '\n'};
  for (const char byte : bytes) {
    for (std::size_t at = 0; at < 16; ++at) {
      SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
      std::string window(16, 'x');
      window[at] = byte;
      const std::uint32_t byWords = engine::sixteenBytesAmongByWords(window.data(), four);
      std::uint32_t quotes = 0;
      EXPECT_EQ(engine::sixteenBytesAmong(window.data(), four, quotes), byWords);
      EXPECT_EQ(byWords, 1u << at);
      EXPECT_EQ(quotes, byte == '"' ? 1u << at : 0u);
    }
  }
  EXPECT_EQ(engine::sixteenBytesAmongByWords(std::string(16, 'x').data(), four), 0u);
}

}  // namespace
}  // namespace sepfmt::testing
