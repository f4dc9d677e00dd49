/*
 * Tells which file a path or standard output leads to, by device and inode, so different spellings
 * of one file give the same numbers. A path with nothing there yet gets its folder's numbers plus
 * its name in that folder.
 */
#include "host/output/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace sepfmt::host {

namespace {

std::optional<FileIdentity> regularFile(const struct stat &info) {
  // Devices, pipes and folders have no identity here.
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, {}};
}

}  // namespace

std::filesystem::path followLinks(const std::filesystem::path &path) {
  constexpr int MaxLinks = 40;  // as the kernel follows at most
  std::filesystem::path current = path;
  for (int i = 0; i < MaxLinks; ++i) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) break;
    // A relative link counts from its own folder: out/a pointing to b gives out/b.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  // Still a symbolic link after 40 steps or a failed read; OutputTarget checks for that and
  // refuses it.
  return current;
}

std::optional<FileIdentity> fileIdentity(const std::string &path) {
  if (path.empty()) return std::nullopt;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return regularFile(info);
  // Not there yet (or a link to nothing yet): the folder it would be made
  // in, and its name there.
  const std::filesystem::path target = followLinks(path);
  const std::filesystem::path name = target.filename();
  // A path such as "dir/" names no file to create.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  struct stat folderInfo {};
  if (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) return std::nullopt;
  return FileIdentity{folderInfo.st_dev, folderInfo.st_ino, name.string()};
}

std::optional<FileIdentity> standardOutputIdentity() {
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) != 0) return std::nullopt;
  return regularFile(info);
}

}  // namespace sepfmt::host
