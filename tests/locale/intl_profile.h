// A profile file of the test's own: SEPFMT_PROFILE points at it while the
// object lives, and every write is checked in at once.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile.h"

namespace sepfmt::testing {

class IntlProfile {
 public:
  IntlProfile()
      : path_(std::filesystem::temp_directory_path() /
              ("sepfmt-intl-" + std::to_string(::getpid()) + ".ini")) {
    std::filesystem::remove(path_);
    ::setenv("SEPFMT_PROFILE", path_.c_str(), 1);
    platform::refreshProfile();
  }
  ~IntlProfile() {
    std::filesystem::remove(path_);
    platform::refreshProfile();
    ::unsetenv("SEPFMT_PROFILE");
  }
  IntlProfile(const IntlProfile &) = delete;
  IntlProfile &operator=(const IntlProfile &) = delete;

  // Replaces the file by an [Intl] section holding `lines` ("key=value\n"...);
  // unless `check` is false, the profile sees the change at once.
  void setIntl(const std::string &lines, bool check = true) {
    // A new file each time: a new inode tells the change check apart even
    // when size and modification time match the previous contents.
    const std::filesystem::path next = path_.string() + ".next";
    std::ofstream(next, std::ios::binary | std::ios::trunc) << "[Intl]\n" << lines;
    std::filesystem::rename(next, path_);
    if (check) platform::refreshProfile();
  }
  void clear() {
    std::filesystem::remove(path_);
    platform::refreshProfile();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace sepfmt::testing
