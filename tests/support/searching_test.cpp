#include <gtest/gtest.h>

#include "scoped_platform.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

using platform::CodePageJapanese;
using platform::CodePageWestern;
using testing::ScopedCodePage;

enum class Search { Find, FindN, Skip, SkipN };

struct SearchCase {
  std::uint16_t codePage;
  Search search;
  const char *text;
  char byte;
  std::uint16_t count;  // for the bounded searches
  int expected;         // offset of the result, -1 for null
};

const char *run(const SearchCase &c) {
  const auto byte = static_cast<std::uint8_t>(c.byte);
  switch (c.search) {
    case Search::Find:
      return findChar(c.text, byte);
    case Search::FindN:
      return findCharN(c.text, byte, c.count);
    case Search::Skip:
      return skipChar(c.text, byte);
    case Search::SkipN:
      return skipCharN(c.text, byte, c.count);
  }
  return nullptr;
}

TEST(Searching, StepsByCharacterAndStopsAtTheEndOrTheCount) {
  const SearchCase cases[] = {
      {CodePageWestern, Search::Find, "a,b,c", ',', 0, 1},
      {CodePageWestern, Search::Find, "abc", ',', 0, -1},
      {CodePageWestern, Search::Find, "abc", '\0', 0, -1},  // the NUL is never found
      // 0x82 0x61 is one character: its trail byte 'a' is not a match.
      {CodePageJapanese, Search::Find,
       "\x82"
       "ax"
       "a",
       'a', 0, 3},
      {CodePageWestern, Search::Find,
       "\x82"
       "ax"
       "a",
       'a', 0, 1},
      {CodePageJapanese, Search::Find, "\x82\x5C\\", '\\', 0, 2},
      {CodePageWestern, Search::FindN, "abc,", ',', 3, -1},
      {CodePageWestern, Search::FindN, "abc,", ',', 4, 3},
      {CodePageWestern, Search::FindN, ",", ',', 0, -1},
      {CodePageJapanese, Search::FindN,
       "\x82"
       "a,",
       ',', 1, -1},  // counts characters
      {CodePageJapanese, Search::FindN,
       "\x82"
       "a,",
       ',', 2, 2},
      {CodePageWestern, Search::Skip, "  x", ' ', 0, 2},
      {CodePageWestern, Search::Skip, "   ", ' ', 0, -1},
      {CodePageWestern, Search::Skip, "", ' ', 0, -1},
      {CodePageJapanese, Search::Skip,
       "\x82"
       "a",
       '\x82', 0, -1},  // one character, first byte 0x82
      {CodePageJapanese, Search::Skip,
       "aa\x82"
       "a"
       "b",
       'a', 0, 2},
      {CodePageWestern, Search::SkipN, "   x", ' ', 3, -1},
      {CodePageWestern, Search::SkipN, "   x", ' ', 4, 3},
      {CodePageJapanese, Search::SkipN,
       "\x82"
       "a\x82"
       "ax",
       '\x82', 2, -1},
      {CodePageJapanese, Search::SkipN,
       "\x82"
       "a\x82"
       "ax",
       '\x82', 3, 4},
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    const char *result = run(c);
    const int offset = result == nullptr ? -1 : static_cast<int>(result - c.text);
    EXPECT_EQ(offset, c.expected) << "case " << (&c - cases);
  }
}

}  // namespace
}  // namespace sepfmt::support
