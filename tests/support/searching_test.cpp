#include <gtest/gtest.h>

#include "row_name.h"
#include "scoped_platform.h"
#include "support/strings.h"

namespace sepfmt::support {
namespace {

using platform::CodePageJapanese;
using platform::CodePageWestern;
using testing::ScopedCodePage;

enum class Search { Find, FindN, Skip, SkipN };

struct SearchCase {
  const char *name;
  std::uint16_t codePage;
  Search search;
  const char *text;
  char byte;
  std::uint16_t count;  // for the bounded searches
  int expected;         // offset of the result, -1 for null
  friend void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.name; }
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

const SearchCase searchCases[] = {
    {"find_comma", CodePageWestern, Search::Find, "a,b,c", ',', 0, 1},
    {"find_missing", CodePageWestern, Search::Find, "abc", ',', 0, -1},
    // The NUL is never found.
    {"find_never_the_nul", CodePageWestern, Search::Find, "abc", '\0', 0, -1},
    // 0x82 0x61 is one character: its trail byte 'a' is not a match.
    {"find_passes_a_trail_byte", CodePageJapanese, Search::Find,
     "\x82"
     "ax"
     "a",
     'a', 0, 3},
    {"find_western_has_no_trail_bytes", CodePageWestern, Search::Find,
     "\x82"
     "ax"
     "a",
     'a', 0, 1},
    {"find_backslash_after_a_trail_byte", CodePageJapanese, Search::Find, "\x82\x5C\\", '\\', 0, 2},
    {"find_bounded_past_the_count", CodePageWestern, Search::FindN, "abc,", ',', 3, -1},
    {"find_bounded_at_the_count", CodePageWestern, Search::FindN, "abc,", ',', 4, 3},
    {"find_bounded_zero_count", CodePageWestern, Search::FindN, ",", ',', 0, -1},
    // The count is of characters.
    {"find_bounded_counts_characters", CodePageJapanese, Search::FindN,
     "\x82"
     "a,",
     ',', 1, -1},
    {"find_bounded_counts_characters_to_the_match", CodePageJapanese, Search::FindN,
     "\x82"
     "a,",
     ',', 2, 2},
    {"skip_spaces", CodePageWestern, Search::Skip, "  x", ' ', 0, 2},
    {"skip_spaces_only", CodePageWestern, Search::Skip, "   ", ' ', 0, -1},
    {"skip_empty", CodePageWestern, Search::Skip, "", ' ', 0, -1},
    {"skip_double_byte_first_byte", CodePageJapanese, Search::Skip,
     "\x82"
     "a",
     '\x82', 0, -1},  // one character, first byte 0x82
    {"skip_stops_at_a_double_byte", CodePageJapanese, Search::Skip,
     "aa\x82"
     "a"
     "b",
     'a', 0, 2},
    {"skip_bounded_to_the_count", CodePageWestern, Search::SkipN, "   x", ' ', 3, -1},
    {"skip_bounded_past_the_run", CodePageWestern, Search::SkipN, "   x", ' ', 4, 3},
    {"skip_bounded_double_bytes_to_the_count", CodePageJapanese, Search::SkipN,
     "\x82"
     "a\x82"
     "ax",
     '\x82', 2, -1},
    {"skip_bounded_double_bytes_past_the_run", CodePageJapanese, Search::SkipN,
     "\x82"
     "a\x82"
     "ax",
     '\x82', 3, 4},
};

class Searching : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Searching, StepsByCharacterAndStopsAtTheEndOrTheCount) {
  const SearchCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  const char *result = run(c);
  const int offset = result == nullptr ? -1 : static_cast<int>(result - c.text);
  EXPECT_EQ(offset, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Searching, ::testing::ValuesIn(searchCases), RowName());

}  // namespace
}  // namespace sepfmt::support
