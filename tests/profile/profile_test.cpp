// The profile over an INI file: names without regard to case, trimmed
// values, the buffer contract, integer parsing and the change check.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "row_name.h"

namespace sepfmt::platform {
namespace {

class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("sepfmt-profile-" + std::to_string(::getpid()) + ".ini");
    ::setenv("SEPFMT_PROFILE", path_.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove(path_);
    ::unsetenv("SEPFMT_PROFILE");
    refreshProfile();
  }
  void write(const std::string &content) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
    refreshProfile();
  }
  std::string read(const char *section, const char *key, const char *defaultText = "default",
                   int size = 64) {
    char buffer[64];
    const int count = GetProfileString(section, key, defaultText, buffer, size);
    EXPECT_EQ(count, static_cast<int>(std::string(buffer).size()));
    return buffer;
  }

  std::filesystem::path path_;
};

TEST_F(ProfileFile, FindsKeysWithoutRegardToCaseAndTrimsValues) {
  write(
      "; comment\n"
      "orphan=before any section\n"
      "[Intl]\r\n"
      "  sDecimal =  ,  \r\n"
      "sThousand=\" \"\n"
      "iDigits=3\n"
      "iDigits=9\n"
      "empty=\n"
      "noequals\n"
      "[ Other ]\n"
      "sDecimal=;\n");
  EXPECT_EQ(read("intl", "SDECIMAL"), ",");
  EXPECT_EQ(read("INTL", "sThousand"), "\" \"");  // quotes are kept
  EXPECT_EQ(read("Intl", "iDigits"), "3");        // first occurrence wins
  EXPECT_EQ(read("Intl", "empty"), "");
  EXPECT_EQ(read("Intl", "noequals"), "default");
  EXPECT_EQ(read("other", "sDecimal"), ";");
  EXPECT_EQ(read("Intl", "orphan"), "default");
  EXPECT_EQ(read("Missing", "sDecimal"), "default");
  EXPECT_EQ(read("Intl", "sDecimal", nullptr), ",");
  EXPECT_EQ(read("Intl", "absent", nullptr), "");
  EXPECT_EQ(read(nullptr, "sDecimal"), "default");
}

TEST_F(ProfileFile, CopiesAtMostSizeMinusOneCharacters) {
  write("[Intl]\nsShortDate=dd.MM.yyyy\n");
  EXPECT_EQ(read("Intl", "sShortDate", "", 5), "dd.M");
  EXPECT_EQ(read("Intl", "sShortDate", "", 1), "");
  EXPECT_EQ(read("Intl", "absent", "yy-MM-dd", 3), "yy");
  char untouched[2] = {'x', 'y'};
  EXPECT_EQ(GetProfileString("Intl", "sShortDate", "", untouched, 0), 0);
  EXPECT_EQ(untouched[0], 'x');
  EXPECT_EQ(GetProfileString("Intl", "sShortDate", "", nullptr, 10), 0);
}

struct IntegerCase {
  const char *name;
  const char *key;
  int expected;
  friend void PrintTo(const IntegerCase &c, std::ostream *os) { *os << c.name; }
};

const IntegerCase integerCases[] = {
    {"plain", "plain", 12},
    {"negative", "negative", -7},
    {"plus_sign", "positive", 5},
    {"trailing_letters", "trailing", 42},
    {"word", "word", 0},
    {"empty", "empty", 0},
    {"sign_alone", "sign", 0},
    {"past_int", "huge", INT_MAX},
    {"below_int", "hugeNegative", INT_MIN},
    {"absent", "absent", 77},
};

class ProfileIntegers : public ProfileFile, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(ProfileIntegers, AreReadWithSignAndDigits) {
  write(
      "[Intl]\n"
      "plain=12\n"
      "negative=-7\n"
      "positive=+5\n"
      "trailing=42abc\n"
      "word=abc\n"
      "empty=\n"
      "sign=-\n"
      "huge=99999999999\n"
      "hugeNegative=-99999999999\n");
  EXPECT_EQ(GetProfileInt("INTL", GetParam().key, 77), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ProfileFile, ProfileIntegers, ::testing::ValuesIn(integerCases),
                         RowName());

TEST_F(ProfileFile, NoFileMeansNoKeys) {
  std::filesystem::remove(path_);
  refreshProfile();
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 2);
  EXPECT_EQ(read("Intl", "sDecimal", "."), ".");
}

// A process killed by the alarm fails the test: a read that waits for a
// writer that never comes would otherwise hang the run.
class Watchdog {
 public:
  Watchdog() { ::alarm(20); }
  ~Watchdog() { ::alarm(0); }
};

// Only a regular file is read, and opening one never waits: a FIFO (or a
// directory) under the profile's name, from the start or after the file was
// replaced by it, is no profile.
TEST_F(ProfileFile, OnlyARegularFileIsAProfile) {
  const Watchdog watchdog;
  write("[Intl]\niDigits=3\n");
  ASSERT_EQ(GetProfileInt("Intl", "iDigits", 2), 3);
  std::filesystem::remove(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  refreshProfile();
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 2);
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  refreshProfile();
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 2);
  std::filesystem::remove(path_);
}

// The first 64 KiB are read: keys there are found, keys beyond are not,
// nor the line the limit cuts.
TEST_F(ProfileFile, ReadsTheFirst64KiB) {
  constexpr std::size_t Limit = 64 * 1024;
  std::string content = "[Intl]\niDigits=3\n";
  const std::string filler = "; " + std::string(60, '-') + "\n";
  while (content.size() + filler.size() <= Limit - 20) content += filler;
  content += "iLZero=0\n";
  content += std::string(Limit - 5 - content.size(), ';') + "\n";
  content += "iNegCurr=5\n";  // cut by the limit
  content += "sDecimal=,\n" + std::string(1 << 20, '\n');
  write(content);
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 9), 3);
  EXPECT_EQ(GetProfileInt("Intl", "iLZero", 9), 0);
  EXPECT_EQ(GetProfileInt("Intl", "iNegCurr", 9), 9);
  EXPECT_EQ(read("Intl", "sDecimal"), "default");
}

TEST_F(ProfileFile, ServesTheCacheUntilTheNextCheck) {
  write("[Intl]\niDigits=3\n");
  ASSERT_EQ(GetProfileInt("Intl", "iDigits", 2), 3);

  // Changed on disk but not checked yet: reads still see the cached value.
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << "[Intl]\niDigits=45\n";
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 3);

  refreshProfile();
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 45);

  // Replaced by another file of the same size: a new inode is a change.
  const std::filesystem::path replacement = path_.string() + ".new";
  std::ofstream(replacement, std::ios::binary) << "[Intl]\niDigits=67\n";
  std::filesystem::rename(replacement, path_);
  refreshProfile();
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 67);

  std::filesystem::remove(path_);
  refreshProfile();
  EXPECT_EQ(GetProfileInt("Intl", "iDigits", 2), 2);
}

TEST_F(ProfileFile, AReusedKeyBufferIsLookedUpByWhatItHolds) {
  write("[Intl]\niDigits=3\niLZero=0\n");
  char section[8] = "Intl";
  char key[16] = "iDigits";
  ASSERT_EQ(GetProfileInt(section, key, 9), 3);
  std::strcpy(key, "iLZero");
  EXPECT_EQ(GetProfileInt(section, key, 9), 0);
  std::strcpy(key, "iNegCurr");
  EXPECT_EQ(GetProfileInt(section, key, 9), 9);
  std::strcpy(section, "Other");
  std::strcpy(key, "iDigits");
  EXPECT_EQ(GetProfileInt(section, key, 9), 9);
}

}  // namespace
}  // namespace sepfmt::platform
