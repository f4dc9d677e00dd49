// The profile the plug-in reads ($SEPFMT_PROFILE), read once for a whole
// export. The plug-in reads its profile again at every job start, and a
// parallel export starts a job per chunk, in every copy of the plug-in: a
// profile changed during the export would give its chunks different
// settings. So the file is copied once, before the plug-in loads, into a
// sealed memory file that nothing can change, and $SEPFMT_PROFILE names it
// for as long as the snapshot lives. Take it before any other thread runs:
// the environment is the process's.
#pragma once

#include <optional>
#include <string>

namespace sepfmt::host {

class ProfileSnapshot {
 public:
  // Copies the file $SEPFMT_PROFILE names (with no variable set, nothing is
  // done). A file that is absent or unreadable is taken as an empty one,
  // as the plug-in takes it. Never throws: when no snapshot can be made,
  // taken() is false and why() says why.
  ProfileSnapshot() noexcept;
  // Names the profile in $SEPFMT_PROFILE again.
  ~ProfileSnapshot();
  ProfileSnapshot(const ProfileSnapshot &) = delete;
  ProfileSnapshot &operator=(const ProfileSnapshot &) = delete;

  // Every job of the export reads the snapshot.
  bool taken() const { return taken_; }
  const std::string &why() const { return why_; }
  // The name the jobs read it by, when taken.
  const std::string &path() const { return path_; }

 private:
  std::optional<std::string> profile_;  // what $SEPFMT_PROFILE named
  std::string path_;
  int descriptor_ = -1;
  bool taken_ = false;
  std::string why_;
};

}  // namespace sepfmt::host
