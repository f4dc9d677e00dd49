// The output converted to another encoding, with a byte-order mark, and a
// character the encoding lacks reported with its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

// One report serves both outcomes: ISO-8859-1 and ISO-8859-15 both have the ü, but only
// ISO-8859-15 has the €.
const std::string Report =
    R"({"columns": [{"name": "name"}, {"name": "amount", "kind": "currency"}],
        "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}, {"column": "amount"}]},
                     {"kind": "footer"}],
        "data": [{"name": "Zürich", "amount": 1}, {"name": "5 €", "amount": 2}]})";

// Runs one export in a fresh folder and returns the output's path, whether or not the export
// succeeded; the caller checks `result`. The fresh folder means that a file found there comes from
// this run.
std::string exportWith(const std::vector<std::string> &options, const std::string &reportText,
                       CommandResult &result) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", reportText);
  std::vector<std::string> arguments = {"--profile", dataPath("plain.ini"), "-o", dir + "/out.csv"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(dir + "/report.json");
  result = runExport(arguments);
  return dir + "/out.csv";
}

TEST(Encoding, ConvertsFromUtf8) {
  CommandResult result;
  const std::string out = exportWith({"--encoding", "ISO-8859-15"}, Report, result);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(out), "\"Z\xFCrich\",1.00\r\n\"5 \xA4\",2.00\r\n");
}

TEST(Encoding, AnUnconvertibleCharacterStopsTheExportWithItsPlace) {
  CommandResult result;
  const std::string out = exportWith({"--encoding", "ISO-8859-1"}, Report, result);
  EXPECT_EQ(result.exitCode, 6);
  // Columns count characters from 1: the quote, 5, the space, then € as the fourth. Bytes count
  // from 1 in the UTF-8 text before conversion: the first line takes 16 with its line break and a
  // two-byte ü, three more precede the €, so it starts at byte 20.
  EXPECT_NE(result.err.find(
                "the character U+20AC (€) at line 2, column 4 (byte 20 of the output) cannot be "
                "written in ISO-8859-1"),
            std::string::npos)
      << result.err;
  EXPECT_NE(access(out.c_str(), F_OK), 0) << "no output file is left";
}

TEST(Encoding, ByteOrderMarkComesFirstInTheChosenEncoding) {
  CommandResult result;
  std::string out = exportWith({"--bom"}, Report, result);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(readFile(out), "\xEF\xBB\xBF\"Zürich\",1.00\r\n\"5 €\",2.00\r\n");

  out = exportWith({"--bom", "--encoding", "UTF-16LE"}, R"({"columns": [{"name": "n"}],
      "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "n"}]}, {"kind": "footer"}],
      "data": [{"n": "é"}]})",
                   result);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The length is given because the text holds NUL bytes, at which a plain literal would end: two
  // bytes of mark and five units of two bytes.
  EXPECT_EQ(readFile(out), std::string("\xFF\xFE\"\0\xE9\0\"\0\r\0\n\0", 12));

  // UTF-16 has its converter write a mark of its own: one, not two.
  out = exportWith({"--bom", "--encoding", "UTF-16"}, R"({"columns": [{"name": "n"}],
      "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "n"}]}, {"kind": "footer"}],
      "data": [{"n": "e"}]})",
                   result);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string bytes = readFile(out);
  // One mark and five characters make 12 bytes; a second mark would make 14. The byte order is
  // left open, so the mark is taken from the output itself.
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(bytes.find(bytes.substr(0, 2), 2), std::string::npos) << "a second mark";
}

TEST(Intl, AMissingLocaleIsNamed) {
  const CommandResult result = runExport({"intl"}, {"LC_ALL=xx_XX.UTF-8"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("the locale of LC_ALL=xx_XX.UTF-8: not installed here"),
            std::string::npos)
      << result.err;
  // Nothing reaches standard output on failure, so a redirected profile gets no partial settings.
  EXPECT_EQ(result.out, "");
}

TEST(Intl, PrintsTheSettingsOfThePosixLocale) {
  // LC_ALL overrides the other locale variables, so the result does not depend on the machine's
  // own settings. This locale has no thousands mark, hence the empty sThousand.
  const CommandResult result = runExport({"intl"}, {"LC_ALL=C"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "; Regional settings of the locale "
            "C\n[Intl]\nsDecimal=.\nsThousand=\niCurrDigits=2\niDigits=2\n"
            "iLZero=1\niNegCurr=1\nsShortDate=MM/dd/yy\n");
}

}  // namespace
}  // namespace sepfmt::test
