#include "support/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <string>

#include "heap_text.h"
#include "platform/heap.h"
#include "row_name.h"
#include "scoped_platform.h"

namespace sepfmt::support {
namespace {

using platform::CodePageJapanese;
using platform::CodePageWestern;
using testing::ScopedCodePage;

struct SplitCase {
  const char *name;
  std::uint16_t codePage;
  std::string path;
  const char *drive;
  std::string dir;
  const char *fileName;
  const char *ext;
  std::uint16_t flags;
  friend void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }
};

const std::string dir62 = "\\" + std::string(61, 'd');

const SplitCase splitCases[] = {
    {"drive_directory_name_extension", CodePageWestern, "C:\\sepfmt\\sepfmt.dll",
     "C:", "\\sepfmt\\", "sepfmt", ".dll", 30},
    {"name_and_extension", CodePageWestern, "sepfmt.dll", "", "", "sepfmt", ".dll", 6},
    {"directory_ending_in_dots", CodePageWestern, "C:\\reports\\..", "C:", "\\reports\\..\\", "",
     "", 24},
    {"slashes", CodePageWestern, "/opt/lib/sepfmt.so", "", "/opt/lib/", "sepfmt", ".so", 14},
    {"drive_and_name", CodePageWestern, "C:name", "C:", "", "name", "", 20},
    // The directory is cut to 65 characters, then gets its backslash: 66 and the NUL.
    {"long_directory_cut", CodePageWestern, "\\" + std::string(70, 'd') + "\\n.t", "",
     "\\" + std::string(64, 'd') + "\\", "n", ".t", 14},
    {"long_name_and_extension_cut", CodePageWestern, "abcdefghij.klmnop", "", "", "abcdefgh",
     ".klm", 6},
    // A cut directory ending in a double-byte character whose trail byte is 0x5C
    // still needs its backslash under Shift-JIS; under 1252 that byte is one.
    {"cut_directory_ends_in_double_byte", CodePageJapanese, dir62 + "d\x95\x5C\\n", "",
     dir62 + "d\x95\x5C\\", "n", "", 12},
    {"cut_directory_ends_in_backslash", CodePageWestern, dir62 + "d\x95\x5C\\n", "",
     dir62 + "d\x95\x5C", "n", "", 12},
};

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, EndsEveryDirectoryWithASeparator) {
  const SplitCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  char drive[SplitDriveSize], name[SplitNameSize], ext[SplitExtSize];
  char dir[SplitDirSize + 8];
  std::fill(std::begin(dir), std::end(dir), 'X');
  EXPECT_EQ(splitPath(c.path.c_str(), drive, dir, name, ext), c.flags);
  EXPECT_STREQ(drive, c.drive);
  EXPECT_EQ(std::string(dir), c.dir);
  EXPECT_STREQ(name, c.fileName);
  EXPECT_STREQ(ext, c.ext);
  EXPECT_EQ(dir[SplitDirSize], 'X') << "directory ran past its buffer";
  EXPECT_EQ(splitPath(c.path.c_str(), nullptr, nullptr, nullptr, nullptr), c.flags);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitPath, ::testing::ValuesIn(splitCases), RowName());

TEST(Paths, SlashesBecomeBackslashes) {
  char text[] = "a/b\\c//";
  slashesToBackslashes(text);
  EXPECT_STREQ(text, "a\\b\\c\\\\");
}

struct NormalizeCase {
  const char *name;
  std::uint16_t codePage;
  std::string path;
  const char *expected;  // null: no normalized path
  friend void PrintTo(const NormalizeCase &c, std::ostream *os) { *os << c.name; }
};

const NormalizeCase normalizeCases[] = {
    {"dots_resolved_lower_case", CodePageWestern, "/Reports/Old/../SALES.CSV",
     "\\reports\\sales.csv"},
    {"drive_and_mixed_separators", CodePageWestern, "C:/A\\B", "c:\\a\\b"},
    {"western_letters_lower_case", CodePageWestern, "/\xC4RGER", "\\\xE4rger"},
    // The trail byte keeps its case.
    {"double_byte_trail_keeps_case", CodePageJapanese, "/\x82\x41/B", "\\\x82\x41\\b"},
    // 81 bytes with the NUL: too long.
    {"too_long", CodePageWestern, "/" + std::string(79, 'a'), nullptr},
    {"drive_relative", CodePageWestern, "C:relative", nullptr},
};

class NormalizePath : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePath, IsAbsoluteLowerCaseWithBackslashes) {
  const NormalizeCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  EXPECT_EQ(adopt(normalizePath(c.path.c_str())), c.expected ? c.expected : "<null>");
}

INSTANTIATE_TEST_SUITE_P(Paths, NormalizePath, ::testing::ValuesIn(normalizeCases), RowName());

TEST(Paths, NormalizedPathOf80BytesWithTheNulStillFits) {
  EXPECT_EQ(adopt(normalizePath(("/" + std::string(78, 'a')).c_str())).size(), 79u);
}

TEST(Paths, NormalizeStartsARelativePathAtTheCurrentDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string expected = cwd;
  if (expected.size() + 6 >= NormalizedPathSize) GTEST_SKIP() << "working directory too long";
  if (expected != "/") expected += "/";
  expected += "x.txt";
  std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) {
    return c == '/' ? '\\' : static_cast<char>(std::tolower(c));
  });
  ScopedCodePage codePage(CodePageWestern);
  EXPECT_EQ(adopt(normalizePath("sub/../X.TXT")), expected);
}

TEST(Paths, NormalizeIsNullWhenTheHeapSaysNo) {
  const std::uint32_t live = platform::heapLiveBlocks();
  platform::heapFailAt(1);
  EXPECT_EQ(normalizePath("/a"), nullptr);
  platform::heapFailAt(0);
  EXPECT_EQ(platform::heapLiveBlocks(), live);
}

}  // namespace
}  // namespace sepfmt::support
