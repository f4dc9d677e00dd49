// Which file a name given on a command line stands for, so that two names
// of one file are told apart from two files however they are spelled.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace sepfmt::host {

// A regular file by its device and inode, as the system tells files apart;
// a name that is no file yet by its folder's device and inode and the name
// it would be made under there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string nameToCreate;  // empty for a file that exists

  bool operator==(const FileIdentity &) const = default;
};

// The file a path names once its symbolic links are followed; a link to a
// file that does not exist yet names that file.
std::filesystem::path followLinks(const std::filesystem::path &path);

// The file `path` names, through links, hard or symbolic. None for what is
// not a regular file (a device, a pipe, a folder), which an export does not
// replace, and for a name that could not be made (its folder is missing).
std::optional<FileIdentity> fileIdentity(const std::string &path);
// The file standard output writes to, when that is a regular file.
std::optional<FileIdentity> standardOutputIdentity();

}  // namespace sepfmt::host
