// Temporary files that an interrupted process leaves behind are removed:
// on every signal whose default action ends the process (all but SIGKILL,
// which cannot be caught) the files registered here are unlinked, and the
// signal then does what it did before, so the process ends by it as it
// would have without the handler (the shell sees 128 + n). A signal the
// process was started with ignored stays ignored.
#pragma once

#include <signal.h>

namespace sepfmt::host {

// `path` must stay valid until it is released. Create the file and
// register it while CleanupSignalsBlocked lives, so that no signal comes
// between the two.
void registerTemporaryFile(const char *path);
void releaseTemporaryFile(const char *path);

// The signals held back for as long as it lives.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked();
  ~CleanupSignalsBlocked();
  CleanupSignalsBlocked(const CleanupSignalsBlocked &) = delete;
  CleanupSignalsBlocked &operator=(const CleanupSignalsBlocked &) = delete;

 private:
  sigset_t saved_;  // the mask before
};

}  // namespace sepfmt::host
