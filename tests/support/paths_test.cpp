#include "support/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <string>

#include "platform/heap.h"
#include "scoped_platform.h"

namespace sepfmt::support {
namespace {

using platform::CodePageJapanese;
using platform::CodePageWestern;
using testing::ScopedCodePage;

struct SplitCase {
  std::uint16_t codePage;
  std::string path;
  const char *drive;
  std::string dir;
  const char *name;
  const char *ext;
  std::uint16_t flags;
};

TEST(Paths, SplitPathEndsEveryDirectoryWithASeparator) {
  const std::string dir62 = "\\" + std::string(61, 'd');
  const SplitCase cases[] = {
      {CodePageWestern, "C:\\sepfmt\\sepfmt.dll", "C:", "\\sepfmt\\", "sepfmt", ".dll", 30},
      {CodePageWestern, "sepfmt.dll", "", "", "sepfmt", ".dll", 6},
      {CodePageWestern, "C:\\reports\\..", "C:", "\\reports\\..\\", "", "", 24},
      {CodePageWestern, "/opt/lib/sepfmt.so", "", "/opt/lib/", "sepfmt", ".so", 14},
      {CodePageWestern, "C:name", "C:", "", "name", "", 20},
      // The directory is cut to 65 characters, then gets its backslash: 66 and the NUL.
      {CodePageWestern, "\\" + std::string(70, 'd') + "\\n.t", "",
       "\\" + std::string(64, 'd') + "\\", "n", ".t", 14},
      {CodePageWestern, "abcdefghij.klmnop", "", "", "abcdefgh", ".klm", 6},
      // A cut directory ending in a double-byte character whose trail byte is 0x5C
      // still needs its backslash under Shift-JIS; under 1252 that byte is one.
      {CodePageJapanese, dir62 + "d\x95\x5C\\n", "", dir62 + "d\x95\x5C\\", "n", "", 12},
      {CodePageWestern, dir62 + "d\x95\x5C\\n", "", dir62 + "d\x95\x5C", "n", "", 12},
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    char drive[SplitDriveSize], name[SplitNameSize], ext[SplitExtSize];
    char dir[SplitDirSize + 8];
    std::fill(std::begin(dir), std::end(dir), 'X');
    EXPECT_EQ(splitPath(c.path.c_str(), drive, dir, name, ext), c.flags) << c.path;
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_EQ(std::string(dir), c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
    EXPECT_EQ(dir[SplitDirSize], 'X') << "directory ran past its buffer";
    EXPECT_EQ(splitPath(c.path.c_str(), nullptr, nullptr, nullptr, nullptr), c.flags);
  }
}

TEST(Paths, SlashesBecomeBackslashes) {
  char text[] = "a/b\\c//";
  slashesToBackslashes(text);
  EXPECT_STREQ(text, "a\\b\\c\\\\");
}

std::string adopt(char *text) {
  if (text == nullptr) return "<null>";
  std::string value = text;
  platform::heapFree(text);
  return value;
}

TEST(Paths, NormalizedPathsAreAbsoluteLowerCaseWithBackslashes) {
  struct Case {
    std::uint16_t codePage;
    std::string path;
    const char *expected;
  };
  const Case cases[] = {
      {CodePageWestern, "/Reports/Old/../SALES.CSV", "\\reports\\sales.csv"},
      {CodePageWestern, "C:/A\\B", "c:\\a\\b"},
      {CodePageWestern, "/\xC4RGER", "\\\xE4rger"},
      {CodePageJapanese, "/\x82\x41/B", "\\\x82\x41\\b"},      // the trail byte keeps its case
      {CodePageWestern, "/" + std::string(79, 'a'), nullptr},  // 81 bytes with the NUL: too long
      {CodePageWestern, "C:relative", nullptr},
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(adopt(normalizePath(c.path.c_str())), c.expected ? c.expected : "<null>") << c.path;
  }
  // 80 bytes with the NUL still fit.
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
