// A file the host reads: opened with its name in every message, refused
// when it is a directory, read in blocks with read(2).
#pragma once

#include <cstddef>
#include <string>

namespace sepfmt::host {

class InputFile {
 public:
  // `what` names the file in messages ("report file", "data file").
  // Throws HostError(ErrorKind::Report) when it cannot be opened or is a
  // directory.
  InputFile(const std::string &path, const std::string &what);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  // Up to `size` bytes; 0 at the end. Throws HostError on a read error.
  std::size_t read(char *to, std::size_t size);
  const std::string &path() const { return path_; }
  // The size of a regular file; -1 for a pipe or a device.
  long long size() const { return size_; }

 private:
  std::string path_;
  std::string what_;
  int fd_ = -1;
  long long size_ = -1;
};

}  // namespace sepfmt::host
