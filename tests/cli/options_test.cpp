// Keeping an export's settings with --save-options and replaying them with
// --options gives the same output; the file holds the plug-in's block.
#include <gtest/gtest.h>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

// Runs the export command on options files, both those it saves itself and those written by hand.
// A replay case exports once with its options while saving them, checks the encoded block in the
// saved file, then exports again from that file alone and compares the two outputs. The other
// tests give the command a file that does not match the format named beside it, and files whose
// content is malformed; the two kinds of refusal have different exit codes.
struct ReplayCase {
  const char *name;
  std::vector<std::string> options;
  const char *block;  // the encoded block in the file, in hexadecimal
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the struct's raw bytes.
void PrintTo(const ReplayCase &c, std::ostream *os) {
  *os << c.name;
}

class OptionsReplay : public testing::TestWithParam<ReplayCase> {};

TEST_P(OptionsReplay, GivesTheSameOutput) {
  const ReplayCase &c = GetParam();
  const std::string dir = makeTempDir();
  const std::string saved = dir + "/export.options";
  // The profile is named in both runs, so the case's own options are all that the second run has
  // to take from the file.
  std::vector<std::string> first = {"--profile", dataPath("plain.ini"), "--save-options", saved};
  first.insert(first.end(), c.options.begin(), c.options.end());
  first.push_back(examplePath("sales.json"));
  const CommandResult original = runExport(first);
  ASSERT_EQ(original.exitCode, 0) << original.err;
  // The closing quote is part of the text searched for, so a longer block that merely starts with
  // the expected bytes does not match.
  EXPECT_NE(readFile(saved).find(std::string("\"block\": \"") + c.block + "\""), std::string::npos)
      << readFile(saved);

  // None of the case's options are repeated here, so equal output has to come from the saved file.
  const CommandResult replayed = runExport(
      {"--profile", dataPath("plain.ini"), "--options", saved, examplePath("sales.json")});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(replayed.out, original.out);
}

// A block starts with its size word, low byte first, whose top bit is the packed flag. For
// chr_separator_and_quote, 0b80 reads as 0x800b: the flag and a size of 11, which is the number of
// bytes in that block. A change to a case's options needs its block updated too. The case names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionsReplay,
    testing::Values(ReplayCase{"csv_defaults", {}, "060000000000"},
                    ReplayCase{"tsv_report_formats",
                               {"-f", "tsv", "--same-number-formats", "--same-date-formats"},
                               "060001000100"},
                    ReplayCase{"chr_separator_and_quote",
                               {"-f", "chr", "--separator", " ; ", "--quote", "'"},
                               "0b800000000027203b2000"},
                    ReplayCase{"csv_standard_lf", {"--standard", "--lf"}, "0800000000000500"},
                    ReplayCase{"chr_two_character_quote",
                               {"-f", "chr", "--separator", "|", "--quote", "<<"},
                               "0e80000000003c7c000000023c3c"},
                    ReplayCase{"chr_formula_guard",
                               {"-f", "chr", "--separator", ";", "--quote", "'", "--formula-guard"},
                               "0d8000000000273b0002000127"},
                    ReplayCase{"chr_no_quote",
                               {"-f", "chr", "--separator", "", "--quote", ""},
                               "088000000000"
                               "0000"}),
    [](const testing::TestParamInfo<ReplayCase> &info) { return std::string(info.param.name); });

// A format given on the command line does not override the one the options were kept for: the
// command refuses the pair.
TEST(OptionsFile, MustFitTheFormatNamedWithIt) {
  const CommandResult result =
      runExport({"--profile", dataPath("plain.ini"), "--format", "csv", "--options",
                 examplePath("contacts.options"), examplePath("contacts.json")});
  // 2 here, against 7 for a malformed file in the next test.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("do not fit format csv"), std::string::npos) << result.err;
}

TEST(OptionsFile, AMalformedBlockIsRefused) {
  const std::string dir = makeTempDir();
  // Most rows break a single rule, so that each check is reached on its own. In the third row, for
  // example, the size 9 agrees with the nine bytes, and only the cleared flag is wrong.
  const char *blocks[] = {
      R"({"sepfmtOptions": 1, "formatId": 0, "block": "0600000000"})",          // one byte short
      R"({"sepfmtOptions": 1, "formatId": 2, "block": "0a80000000002c2c00"})",  // size word says 10
                                                                                // bytes, there are
                                                                                // 9
      R"({"sepfmtOptions": 1, "formatId": 2, "block": "0900000000002c2c00"})",  // packed flag clear
      R"({"formatId": 0, "block": "060000000000"})",                          // not marked as ours
      R"({"sepfmtOptions": 1, "formatId": 0, "block": "0600000000000100"})",  // 8 bytes, size 6
      R"({"sepfmtOptions": 1, "formatId": 2, "block": "0e80000000003c7c000000033c3c"})",  // the
      // tail's quote length says 3, two bytes follow
      // 6 bytes whose size word says another form: the plug-in would look for
      // an extension past them.
      R"({"sepfmtOptions": 1, "formatId": 0, "block": "ffff00000000"})",
      R"({"sepfmtOptions": 1, "formatId": 1, "block": "080000000000"})",
      R"({"sepfmtOptions": 1, "formatId": 0, "block": "070000000000"})",
      R"({"sepfmtOptions": 1, "formatId": 0, "block": "000000000000"})",
      R"({"sepfmtOptions": 1, "formatId": 0, "block": "0700000000000100"})",  // 8 bytes, size 7
  };
  for (const char *text : blocks) {
    writeFile(dir + "/bad.options", text);
    // No format is named here, so the refusal cannot come from a clash with the command line.
    const CommandResult result = runExport({"--profile", dataPath("plain.ini"), "--options",
                                            dir + "/bad.options", examplePath("sales.json")});
    EXPECT_EQ(result.exitCode, 7) << text << ": " << result.err;
    // The message has to name the offending file, with the reason after the colon.
    EXPECT_NE(result.err.find(dir + "/bad.options: "), std::string::npos) << result.err;
    // The refusal comes before any of the report reaches standard output.
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace sepfmt::test
