// The resource text file a translator writes, as the generator reads it.
#include "resource_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "c_source.h"
#include "row_name.h"

namespace sepfmt::resgen {
namespace {

// Parses text from memory. The name passed along is what the expected messages start with, as in
// "test.txt:1:".
ResourceFile parse(const std::string &text) {
  std::istringstream input(text);
  return parseResourceFile(input, "test.txt");
}

// The input also covers what surrounds the entries: a byte order mark, a comment, a blank line,
// both line endings, and spaces around a key and after a text. The UTF-8 bytes C3 A4 become E4 and
// E2 82 AC becomes 80, while the escape \xff gives the byte FF directly.
TEST(ResourceFileTest, TextsAreDecodedIntoWindows1252) {
  const ResourceFile file = parse(
      "\xEF\xBB\xBF# comment\r\n"
      "\n"
      "  1009 = \"\\t\"   \r\n"
      "1010 = \"\\\"\"\n"
      "1 = \"a\\\\b \\x41\\xff\"\n"
      "1003 = \"Exportdatei ausw\xC3\xA4hlen \xE2\x82\xAC\"\n");
  EXPECT_EQ(file.strings.at(1009), "\t");
  EXPECT_EQ(file.strings.at(1010), "\"");
  EXPECT_EQ(file.strings.at(1), "a\\b A\xFF");
  EXPECT_EQ(file.strings.at(1003), "Exportdatei ausw\xE4hlen \x80");
  EXPECT_TRUE(file.dialogTexts.empty());
}

// A dialog is given with all its texts or not at all. The five texts here complete the first
// layout and leave the second one absent, which is no error; a caption alone is.
TEST(ResourceFileTest, DialogTextsGoTogether) {
  const std::string charSepTexts =
      "CharSepOptions.caption = \"C\"\n"
      "CharSepOptions.separatorLabel = \"S\"\n"
      "CharSepOptions.quoteLabel = \"Q\"\n"
      "CharSepOptions.okButton = \"O\"\n"
      "CharSepOptions.cancelButton = \"X\"\n";
  const ResourceFile file = parse(charSepTexts);
  EXPECT_TRUE(givesDialog(file, dialogLayouts()[0]));
  EXPECT_FALSE(givesDialog(file, dialogLayouts()[1]));
  EXPECT_EQ(file.dialogTexts.at("CharSepOptions.quoteLabel"), "Q");

  try {
    parse("FmtOptDlg.caption = \"F\"\n");
    FAIL() << "a dialog with only its caption was accepted";
  } catch (const ResourceFileError &error) {
    // Searches for the wording anywhere in the message, so the test does not depend on what
    // precedes it.
    EXPECT_NE(std::string(error.what()).find("FmtOptDlg.sameNumberFormats is missing"),
              std::string::npos);
  }
}

struct FaultCase {
  const char *name;
  const char *text;
  const char *message;
  friend void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }
};

const FaultCase faultCases[] = {
    {"text_given_twice", "1000 = \"a\"\n1000 = \"b\"\n", "test.txt:2: text 1000 is given twice"},
    {"number_too_large", "70000 = \"a\"\n", "test.txt:1: text number above 65535"},
    {"unknown_dialog_text", "FmtOptDlg.title = \"a\"\n",
     "test.txt:1: unknown dialog text FmtOptDlg.title"},
    {"no_equals_sign", "1000 \"a\"\n", "test.txt:1: expected \"=\" after the key"},
    {"unquoted_text", "1000 = a\n", "test.txt:1: expected a text in double quotes"},
    {"no_closing_quote", "1000 = \"a\n", "test.txt:1: the text has no closing quote"},
    {"characters_after_the_text", "1000 = \"a\" b\n",
     "test.txt:1: unexpected characters after the text"},
    {"unknown_escape", "1000 = \"\\q\"\n", "test.txt:1: unknown escape \\q"},
    {"short_hexadecimal_escape", "1000 = \"\\x4\"\n",
     "test.txt:1: \\x needs two hexadecimal digits"},
    {"byte_zero", "1000 = \"\\x00\"\n", "test.txt:1: a text cannot hold the byte 0"},
    {"not_utf8", "1000 = \"\xC3\"\n", "test.txt:1: the file is not valid UTF-8"},
    {"outside_windows_1252", "1000 = \"\xCE\xA9\"\n",
     "test.txt:1: a character that Windows-1252 cannot hold"},
};

class ResourceFileFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ResourceFileFault, NamesTheLine) {
  const FaultCase &c = GetParam();
  try {
    parse(c.text);
    ADD_FAILURE() << "accepted";
  } catch (const ResourceFileError &error) {
    // rfind with position 0 can match only at the start, so this checks a prefix and lets the
    // message continue after it.
    EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(ResourceFileTest, ResourceFileFault, ::testing::ValuesIn(faultCases),
                         RowName());

// The input literal is split before the 1 because a hexadecimal escape would otherwise take it in
// as a further digit. In the result the tab becomes \011 and E4 becomes \344, followed by the
// plain 1; the question mark is escaped too, which rules out trigraphs.
TEST(ResourceFileTest, CStringLiteralsHoldExactlyTheBytes) {
  // An octal escape always has three digits, so a following digit stays a digit.
  EXPECT_EQ(cStringLiteral("a\"b\\?\t\xE4"
                           "1"),
            "\"a\\\"b\\\\\\?\\011\\3441\"");
}

}  // namespace
}  // namespace sepfmt::resgen
