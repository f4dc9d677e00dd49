#include "platform/path_runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/code_page.h"
#include "scoped_platform.h"

namespace sepfmt::platform {
namespace {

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

constexpr std::uint16_t All = FnsplitDrive | FnsplitDirectory | FnsplitFilename | FnsplitExtension;
constexpr std::uint16_t NameExt = FnsplitFilename | FnsplitExtension;
constexpr std::uint16_t DirName = FnsplitDirectory | FnsplitFilename;
constexpr std::uint16_t DirNameExt = FnsplitDirectory | NameExt;

const std::string dir65 = "\\" + std::string(63, 'd') + "\\";

TEST(PathRuntime, SplitsPathsIntoTheirParts) {
  const SplitCase cases[] = {
      {CodePageWestern, "C:\\reports\\sales.csv", "C:", "\\reports\\", "sales", ".csv", All},
      {CodePageWestern, "sales.csv", "", "", "sales", ".csv", NameExt},
      {CodePageWestern, "   a/b.c", "", "a/", "b", ".c", DirNameExt},
      {CodePageWestern, "C:", "C:", "", "", "", FnsplitDrive},
      {CodePageWestern, "/usr/lib/", "", "/usr/lib/", "", "", FnsplitDirectory},
      {CodePageWestern, "dir\\..", "", "dir\\..", "", "", FnsplitDirectory},
      {CodePageWestern, ".", "", ".", "", "", FnsplitDirectory},
      {CodePageWestern, "a.b/name", "", "a.b/", "name", "", DirName},
      {CodePageWestern, "archive.tar.gz", "", "", "archive.", ".gz", NameExt},
      {CodePageWestern, ".profile", "", "", "", ".pro", FnsplitExtension},
      {CodePageWestern, "name.", "", "", "name", ".", NameExt},
      {CodePageWestern, "verylongname.text", "", "", "verylong", ".tex", NameExt},
      {CodePageWestern, "a\\*.t?t", "", "a\\", "*", ".t?t", DirNameExt | FnsplitWildcards},
      {CodePageWestern, "?\\x", "", "?\\", "x", "", DirName},  // wildcards count in the name only
      {CodePageWestern, "\\" + std::string(70, 'd') + "\\n", "", "\\" + std::string(64, 'd'), "n",
       "", DirName},
      // Only the first 80 characters count: the extension lies beyond them.
      {CodePageWestern, dir65 + "abcdefghijklmno.txt", "", dir65, "abcdefgh", "", DirName},
      // 0x95 0x5C is one character under Shift-JIS: its trail byte is no separator.
      {CodePageJapanese,
       "ab\\\x95\x5C"
       "c.txt",
       "", "ab\\",
       "\x95\x5C"
       "c",
       ".txt", DirNameExt},
      {CodePageWestern,
       "ab\\\x95\x5C"
       "c.txt",
       "", "ab\\\x95\\", "c", ".txt", DirNameExt},
      // A name is cut before a double-byte character that would not fit whole.
      {CodePageJapanese, "a\x95\x5C\x95\x5C\x95\x5C\x95\x5C.t", "", "", "a\x95\x5C\x95\x5C\x95\x5C",
       ".t", NameExt},
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    char drive[FnsplitMaxDrive] = "?", dir[FnsplitMaxDir] = "?", name[FnsplitMaxFile] = "?",
         ext[FnsplitMaxExt] = "?";
    EXPECT_EQ(fnsplit(c.path.c_str(), drive, dir, name, ext), c.flags) << c.path;
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
    EXPECT_EQ(fnsplit(c.path.c_str(), nullptr, nullptr, nullptr, nullptr), c.flags) << c.path;
  }
}

std::string currentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

struct FullPathCase {
  std::uint16_t codePage;
  const char *path;
  int size;
  const char *expected;  // null: fullpath fails
};

TEST(PathRuntime, MakesPathsAbsoluteAndFoldsDotElements) {
  const FullPathCase cases[] = {
      {CodePageWestern, "/a/b/../c", 80, "/a/c"},
      {CodePageWestern, "/a/./b/.", 80, "/a/b"},
      {CodePageWestern, "/a/b/", 80, "/a/b/"},
      {CodePageWestern, "/a//b", 80, "/a/b"},
      {CodePageWestern, "/../..", 80, "/"},
      {CodePageWestern, "\\a\\b/..\\c", 80, "\\a\\c"},  // separators stay as written
      {CodePageWestern, "C:\\x\\..\\y", 80, "C:\\y"},   // a named drive is kept
      {CodePageWestern, "C:relative", 80, nullptr},     // no drive has a current directory here
      {CodePageWestern, "/abc", 5, "/abc"},
      {CodePageWestern, "/abc", 4, nullptr},
      {CodePageWestern, "/abc/defg/..", 5, "/abc"},  // only the folded result must fit
      {CodePageJapanese, "/\x95\x5C../b", 80, "/\x95\x5C../b"},
      {CodePageWestern, "/\x95\x5C../b", 80, "/b"},
  };
  for (const auto &c : cases) {
    ScopedCodePage codePage(c.codePage);
    char buffer[80];
    char *result = fullpath(buffer, c.path, c.size);
    if (c.expected == nullptr) {
      EXPECT_EQ(result, nullptr) << c.path;
    } else {
      ASSERT_EQ(result, buffer) << c.path;
      EXPECT_STREQ(buffer, c.expected) << c.path;
    }
  }
}

TEST(PathRuntime, RelativePathsStartAtTheCurrentDirectory) {
  const std::string cwd = currentDirectory();
  ASSERT_FALSE(cwd.empty());
  const std::string base = cwd == "/" ? "" : cwd;
  char buffer[PATH_MAX + 16];
  ASSERT_NE(fullpath(buffer, "x/../y.txt", sizeof buffer), nullptr);
  EXPECT_EQ(std::string(buffer), base + "/y.txt");
  ASSERT_NE(fullpath(buffer, "", sizeof buffer), nullptr);
  EXPECT_EQ(std::string(buffer), cwd);
  EXPECT_EQ(fullpath(buffer, "y", static_cast<int>(base.size()) + 2), nullptr);
  EXPECT_EQ(fullpath(buffer, "y", static_cast<int>(base.size()) + 3), buffer);
}

}  // namespace
}  // namespace sepfmt::platform
