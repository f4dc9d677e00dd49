#include "host/output/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace sepfmt::host {

bool namesSameFile(const std::string &first, const std::string &second) {
  struct stat firstInfo {};
  struct stat secondInfo {};
  if (stat(first.c_str(), &firstInfo) == 0 && stat(second.c_str(), &secondInfo) == 0)
    return firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
  std::error_code firstError;
  std::error_code secondError;
  const std::filesystem::path firstPath = std::filesystem::weakly_canonical(first, firstError);
  const std::filesystem::path secondPath = std::filesystem::weakly_canonical(second, secondError);
  return !firstError && !secondError && firstPath == secondPath;
}

}  // namespace sepfmt::host
