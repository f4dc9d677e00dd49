// The files an export reads and writes, and the rule that no two of them
// are one file: an export must not overwrite what it reads, nor one of its
// writes another.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sepfmt::host {

struct RunFile {
  std::string label;  // how the command line names it: "-o out.csv", "the report r.json"
  std::string path;
  bool written = false;
};

// A file that standard output writes to is a written file of the run
// ("standard output"); standard output that is a terminal, a pipe or a
// device is none.
std::optional<RunFile> standardOutputFile();

// The language modules the plug-in at `pluginPath` may load: the files
// sepfmt<lang>.so beside it, <lang> one to three letters or digits, other
// than the plug-in's own file.
std::vector<RunFile> languageModules(const std::string &pluginPath);

// Throws HostError(ErrorKind::Usage) naming the first two files of `files`
// that are one file, by identity (device and inode, through links), and
// why that cannot be. Names that are no regular file (devices, pipes) and
// that could not be made are left out.
void refuseSharedFiles(const std::vector<RunFile> &files);

}  // namespace sepfmt::host
