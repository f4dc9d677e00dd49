// Temporary files that an interrupted process leaves behind are removed:
// on every signal whose default action ends the process (all but SIGKILL,
// which cannot be caught) the files and trees registered here are removed, and the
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

// A tree of temporary files and folders (a private copy of the plug-in):
// `paths` holds their names, each after a kind byte ('f' a file, 'd' a
// folder) and ended by a NUL, in the order they are removed (files, then
// folders from the deepest), the list ended by an empty name. Register it
// before the first of them is made: from then on a signal removes them.
// The names may be changed, and the paths made or removed, only within a
// TemporaryPathStep. Returns false when no more trees can be registered.
bool registerTemporaryTree(const char *paths);
void releaseTemporaryTree(const char *paths);
// Removes the paths of such a list that exist, with plain system calls
// (no allocation, nothing thrown): a signal handler's removal too.
void removeTemporaryTree(const char *paths) noexcept;

// A step that changes registered temporary paths: signals are held back
// on this thread, and a signal handled on another one waits for the step
// to end before it removes the paths, so that nothing the step makes is
// left. Once a signal is being handled no step may proceed: the process is
// ending.
class TemporaryPathStep {
 public:
  TemporaryPathStep();
  ~TemporaryPathStep();
  TemporaryPathStep(const TemporaryPathStep &) = delete;
  TemporaryPathStep &operator=(const TemporaryPathStep &) = delete;

  // False when the process is ending by a signal: make nothing.
  bool mayProceed() const { return mayProceed_; }

 private:
  sigset_t saved_;
  bool mayProceed_;
};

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
