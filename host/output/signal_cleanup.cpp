#include "host/output/signal_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace sepfmt::host {

namespace {

// Every signal whose default action ends the process, but SIGKILL, which
// no handler sees; the real-time signals are added when the mask is made.
constexpr int CleanupSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

sigset_t cleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : CleanupSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

// What each signal did before the handler took it: it does that again once
// the files are gone (the default action, or a sanitizer's report).
struct sigaction previousActions[NSIG];

// A few files at a time: the export and an options file being saved.
constexpr int SlotCount = 4;
std::atomic<const char *> temporaryFiles[SlotCount];
static_assert(std::atomic<const char *>::is_always_lock_free);

// Trees: one per private copy of the plug-in being made, and a few more.
constexpr int TreeSlotCount = 300;
std::atomic<const char *> temporaryTrees[TreeSlotCount];

// Steps that change registered paths now, and whether a signal is being
// handled (then no step begins).
std::atomic<int> stepsUnderWay{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void waitForSteps() {
  ending.store(true);
  const struct timespec pause = {0, 100000};
  while (stepsUnderWay.load() > 0) nanosleep(&pause, nullptr);
}

void removeAndEnd(int signal) {
  waitForSteps();
  for (std::atomic<const char *> &slot : temporaryFiles) {
    if (const char *path = slot.load()) unlink(path);
  }
  for (std::atomic<const char *> &slot : temporaryTrees) {
    if (const char *paths = slot.load()) removeTemporaryTree(paths);
  }
  // The signal's own action now: the process ends as the signal says.
  sigaction(signal, &previousActions[signal], nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signal);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(signal);
}

void installHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  const sigset_t set = cleanupSignalSet();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&set, signal) != 1) continue;
    struct sigaction &previous = previousActions[signal];
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // nohup's SIGHUP, say
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigfillset(&action.sa_mask);  // no other handler runs in between
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

CleanupSignalsBlocked::CleanupSignalsBlocked() {
  const sigset_t mask = cleanupSignalSet();
  sigprocmask(SIG_BLOCK, &mask, &saved_);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() {
  sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

void registerTemporaryFile(const char *path) {
  const CleanupSignalsBlocked blocked;
  installHandlers();
  for (std::atomic<const char *> &slot : temporaryFiles) {
    const char *empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
}

bool registerTemporaryTree(const char *paths) {
  const CleanupSignalsBlocked blocked;
  installHandlers();
  for (std::atomic<const char *> &slot : temporaryTrees) {
    const char *empty = nullptr;
    if (slot.compare_exchange_strong(empty, paths)) return true;
  }
  return false;
}

void releaseTemporaryTree(const char *paths) {
  for (std::atomic<const char *> &slot : temporaryTrees) {
    const char *registered = paths;
    slot.compare_exchange_strong(registered, nullptr);
  }
}

void removeTemporaryTree(const char *paths) noexcept {
  for (const char *entry = paths; *entry != '\0'; entry += strlen(entry) + 1) {
    if (entry[0] == 'f')
      unlink(entry + 1);
    else
      rmdir(entry + 1);
  }
}

TemporaryPathStep::TemporaryPathStep() {
  const sigset_t mask = cleanupSignalSet();
  pthread_sigmask(SIG_BLOCK, &mask, &saved_);
  stepsUnderWay.fetch_add(1);
  mayProceed_ = !ending.load();
}

TemporaryPathStep::~TemporaryPathStep() {
  stepsUnderWay.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void releaseTemporaryFile(const char *path) {
  for (std::atomic<const char *> &slot : temporaryFiles) {
    const char *registered = path;
    slot.compare_exchange_strong(registered, nullptr);
  }
}

}  // namespace sepfmt::host
