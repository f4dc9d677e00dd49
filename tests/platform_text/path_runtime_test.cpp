/*
 * Checks how fnsplit takes a path apart and how fullpath makes one absolute. Both must recognise
 * separators by the current code page, because the byte 0x5C is a backslash on its own but can
 * also be the second half of a Shift-JIS character. The table tests therefore select a page before
 * each call. Results for relative paths depend on the process's working directory, so they are
 * computed in a separate test.
 */
#include "platform/path_runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/code_page.h"
#include "row_name.h"
#include "scoped_platform.h"

namespace sepfmt::platform {
namespace {

using testing::ScopedCodePage;

struct SplitCase {
  const char *name;
  std::uint16_t codePage;
  // A std::string, as is dir, because some rows are assembled from repeated characters.
  std::string path;
  const char *drive;
  std::string dir;
  const char *fileName;
  const char *ext;
  // The exact set of flags fnsplit must return; a part that is empty has no flag, while one that
  // was cut keeps its own.
  std::uint16_t flags;
  friend void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }
};

constexpr std::uint16_t All = FnsplitDrive | FnsplitDirectory | FnsplitFilename | FnsplitExtension;
constexpr std::uint16_t NameExt = FnsplitFilename | FnsplitExtension;
constexpr std::uint16_t DirName = FnsplitDirectory | FnsplitFilename;
constexpr std::uint16_t DirNameExt = FnsplitDirectory | NameExt;

// 1 + 63 + 1 = 65 characters, the longest directory that comes back whole. With the 15 letters of
// the name after it in the table, the path reaches 80 characters just before its extension.
const std::string dir65 = "\\" + std::string(63, 'd') + "\\";

// A name keeps 8 bytes and an extension its dot and 3 more, so verylongname.text gives verylong
// and .tex. A directory keeps 65, here the backslash and 64 of the 70 d's. A final "." or ".."
// belongs to the directory and is not taken for an extension. In the last row the name has 1 + 4 *
// 2 = 9 bytes; cutting at 8 would split the fourth double-byte character, so 7 remain.
const SplitCase splitCases[] = {
    {"drive_directory_name_extension", CodePageWestern, "C:\\reports\\sales.csv",
     "C:", "\\reports\\", "sales", ".csv", All},
    {"name_and_extension", CodePageWestern, "sales.csv", "", "", "sales", ".csv", NameExt},
    {"leading_blanks_and_slash", CodePageWestern, "   a/b.c", "", "a/", "b", ".c", DirNameExt},
    {"drive_only", CodePageWestern, "C:", "C:", "", "", "", FnsplitDrive},
    {"directory_only", CodePageWestern, "/usr/lib/", "", "/usr/lib/", "", "", FnsplitDirectory},
    {"directory_ending_in_dots", CodePageWestern, "dir\\..", "", "dir\\..", "", "",
     FnsplitDirectory},
    {"dot", CodePageWestern, ".", "", ".", "", "", FnsplitDirectory},
    {"dot_in_the_directory", CodePageWestern, "a.b/name", "", "a.b/", "name", "", DirName},
    {"last_dot_starts_the_extension", CodePageWestern, "archive.tar.gz", "", "", "archive.", ".gz",
     NameExt},
    {"extension_only", CodePageWestern, ".profile", "", "", "", ".pro", FnsplitExtension},
    {"dot_alone", CodePageWestern, "name.", "", "", "name", ".", NameExt},
    {"long_name_and_extension_cut", CodePageWestern, "verylongname.text", "", "", "verylong",
     ".tex", NameExt},
    {"wildcards", CodePageWestern, "a\\*.t?t", "", "a\\", "*", ".t?t",
     DirNameExt | FnsplitWildcards},
    // Wildcards count in the name only.
    {"wildcard_in_the_directory", CodePageWestern, "?\\x", "", "?\\", "x", "", DirName},
    {"long_directory_cut", CodePageWestern, "\\" + std::string(70, 'd') + "\\n", "",
     "\\" + std::string(64, 'd'), "n", "", DirName},
    // Only the first 80 characters count: the extension lies beyond them.
    {"extension_beyond_80_characters", CodePageWestern, dir65 + "abcdefghijklmno.txt", "", dir65,
     "abcdefgh", "", DirName},
    // 0x95 0x5C is one character under Shift-JIS: its trail byte is no separator.
    {"japanese_trail_byte_no_separator", CodePageJapanese,
     "ab\\\x95\x5C"
     "c.txt",
     "", "ab\\",
     "\x95\x5C"
     "c",
     ".txt", DirNameExt},
    {"western_0x5c_is_a_separator", CodePageWestern,
     "ab\\\x95\x5C"
     "c.txt",
     "", "ab\\\x95\\", "c", ".txt", DirNameExt},
    // A name is cut before a double-byte character that would not fit whole.
    {"japanese_name_cut_before_a_double_byte", CodePageJapanese,
     "a\x95\x5C\x95\x5C\x95\x5C\x95\x5C.t", "", "", "a\x95\x5C\x95\x5C\x95\x5C", ".t", NameExt},
};

class Fnsplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Fnsplit, SplitsPathsIntoTheirParts) {
  const SplitCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  // Each buffer starts as "?" so that an expected empty part proves fnsplit wrote an empty string
  // rather than leaving the buffer alone.
  char drive[FnsplitMaxDrive] = "?", dir[FnsplitMaxDir] = "?", name[FnsplitMaxFile] = "?",
       ext[FnsplitMaxExt] = "?";
  EXPECT_EQ(fnsplit(c.path.c_str(), drive, dir, name, ext), c.flags);
  EXPECT_STREQ(drive, c.drive);
  EXPECT_EQ(dir, c.dir);
  EXPECT_STREQ(name, c.fileName);
  EXPECT_STREQ(ext, c.ext);
  // Any part may be declined with a null pointer; with all four declined the flags must still be
  // the same.
  EXPECT_EQ(fnsplit(c.path.c_str(), nullptr, nullptr, nullptr, nullptr), c.flags);
}

INSTANTIATE_TEST_SUITE_P(PathRuntime, Fnsplit, ::testing::ValuesIn(splitCases), RowName());

// Returns an empty string when getcwd fails, which the caller has to check before using the
// result.
std::string currentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

struct FullPathCase {
  const char *name;
  std::uint16_t codePage;
  const char *path;
  // Room for the result including its NUL: "/abc" fits in 5 bytes and fails in 4.
  int size;
  const char *expected;  // null: fullpath fails
  friend void PrintTo(const FullPathCase &c, std::ostream *os) { *os << c.name; }
};

// The size limit applies after folding: "/abc/defg/.." is 12 characters long but shrinks to "/abc"
// and fits in 5 bytes. In the last two rows the same bytes differ by page: under Shift-JIS 0x95
// 0x5C and the two dots form one element, which stays, while under the Western page 0x5C ends an
// element and the ".." after it removes 0x95.
const FullPathCase fullPathCases[] = {
    {"parent_folded", CodePageWestern, "/a/b/../c", 80, "/a/c"},
    {"current_folded", CodePageWestern, "/a/./b/.", 80, "/a/b"},
    {"trailing_slash_kept", CodePageWestern, "/a/b/", 80, "/a/b/"},
    {"double_slash_folded", CodePageWestern, "/a//b", 80, "/a/b"},
    {"parent_of_the_root", CodePageWestern, "/../..", 80, "/"},
    // Separators stay as written.
    {"backslashes_stay", CodePageWestern, "\\a\\b/..\\c", 80, "\\a\\c"},
    {"named_drive_kept", CodePageWestern, "C:\\x\\..\\y", 80, "C:\\y"},
    // No drive has a current directory here.
    {"drive_relative_fails", CodePageWestern, "C:relative", 80, nullptr},
    {"fits_exactly", CodePageWestern, "/abc", 5, "/abc"},
    {"one_byte_short", CodePageWestern, "/abc", 4, nullptr},
    {"only_the_folded_result_must_fit", CodePageWestern, "/abc/defg/..", 5, "/abc"},
    {"japanese_trail_byte_no_separator", CodePageJapanese, "/\x95\x5C../b", 80, "/\x95\x5C../b"},
    {"western_0x5c_is_a_separator", CodePageWestern, "/\x95\x5C../b", 80, "/b"},
};

class Fullpath : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(Fullpath, MakesPathsAbsoluteAndFoldsDotElements) {
  const FullPathCase &c = GetParam();
  ScopedCodePage codePage(c.codePage);
  // As large as the biggest size in the table, since fullpath is told the row's size and not the
  // buffer's.
  char buffer[80];
  char *result = fullpath(buffer, c.path, c.size);
  if (c.expected == nullptr) {
    EXPECT_EQ(result, nullptr);
  } else {
    // Stops the test on failure, because the buffer may then hold no string to compare.
    ASSERT_EQ(result, buffer);
    EXPECT_STREQ(buffer, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(PathRuntime, Fullpath, ::testing::ValuesIn(fullPathCases), RowName());

TEST(PathRuntime, RelativePathsStartAtTheCurrentDirectory) {
  const std::string cwd = currentDirectory();
  ASSERT_FALSE(cwd.empty());
  // The root already ends in a slash; without this, adding "/y.txt" to it would expect two.
  const std::string base = cwd == "/" ? "" : cwd;
  char buffer[PATH_MAX + 16];
  ASSERT_NE(fullpath(buffer, "x/../y.txt", sizeof buffer), nullptr);
  EXPECT_EQ(std::string(buffer), base + "/y.txt");
  ASSERT_NE(fullpath(buffer, "", sizeof buffer), nullptr);
  EXPECT_EQ(std::string(buffer), cwd);
  // The result is base, "/y" and a NUL, so base.size() + 3 bytes are needed: one less must fail,
  // and exactly that many must succeed. This holds at the root too, where base is empty and "/y"
  // takes 3 bytes.
  EXPECT_EQ(fullpath(buffer, "y", static_cast<int>(base.size()) + 2), nullptr);
  EXPECT_EQ(fullpath(buffer, "y", static_cast<int>(base.size()) + 3), buffer);
}

}  // namespace
}  // namespace sepfmt::platform
