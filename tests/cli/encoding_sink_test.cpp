// The encoding sink takes the export in hand-overs of the plug-in's line
// buffer (4,096 bytes); a UTF-8 character split between two of them is
// kept whole: converted once its rest arrives, never dropped or doubled.
#include "host/output/encoding_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "host/output/memory_sink.h"

namespace sepfmt::host {
namespace {

constexpr std::size_t HandOver = 4096;

struct SplitCharacter {
  const char *name;
  const char *utf8;
  const char16_t *utf16;
};

constexpr SplitCharacter Characters[] = {
    {"two_bytes", "\xC3\xA9", u"\u00E9"},               // é
    {"three_bytes", "\xE2\x82\xAC", u"\u20AC"},         // €
    {"four_bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},  // a face, two UTF-16 units
};

std::string utf16le(const std::u16string &text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// `utf8` written in hand-overs of HandOver bytes, as the plug-in's joined
// writes hand it over.
std::string convertInHandOvers(const std::string &utf8, const char *encoding) {
  MemorySink memory;
  EncodingSink sink(encoding, memory);
  for (std::size_t at = 0; at < utf8.size(); at += HandOver) {
    const std::size_t size = std::min(HandOver, utf8.size() - at);
    EXPECT_EQ(sink.write(utf8.data() + at, size), size);
  }
  sink.flush();
  return std::string(memory.contents());
}

TEST(EncodingSink, KeepsACharacterSplitAtEveryPointOfTheHandOver) {
  for (const SplitCharacter &character : Characters) {
    const std::string utf8 = character.utf8;
    for (std::size_t before = 1; before < utf8.size(); ++before) {
      SCOPED_TRACE(std::string(character.name) + ", " + std::to_string(before) +
                   " bytes before the hand-over");
      // The character's first `before` bytes end the first hand-over; the
      // text goes on past a second one.
      const std::size_t lead = HandOver - before;
      const std::string text = std::string(lead, 'a') + utf8 + std::string(HandOver, 'b');
      const std::u16string expected =
          std::u16string(lead, u'a') + character.utf16 + std::u16string(HandOver, u'b');
      EXPECT_EQ(convertInHandOvers(text, "UTF-16LE"), utf16le(expected));
    }
  }
}

TEST(EncodingSink, ASplitCharacterIsOneByteOfASingleByteEncoding) {
  // é and € are one byte each in ISO-8859-15.
  const std::string text = std::string(HandOver - 1, 'a') + "\xC3\xA9" +
                           std::string(HandOver - 3, 'b') + "\xE2\x82\xAC" + "c";
  EXPECT_EQ(
      convertInHandOvers(text, "ISO-8859-15"),
      std::string(HandOver - 1, 'a') + "\xE9" + std::string(HandOver - 3, 'b') + "\xA4" + "c");
}

TEST(EncodingSink, AnOutputEndingInsideACharacterFails) {
  MemorySink memory;
  EncodingSink sink("UTF-16LE", memory);
  const std::string text = std::string(HandOver - 1, 'a') + "\xE2\x82";
  EXPECT_EQ(sink.write(text.data(), text.size()), text.size());
  EXPECT_THROW(sink.flush(), HostError);
}

}  // namespace
}  // namespace sepfmt::host
