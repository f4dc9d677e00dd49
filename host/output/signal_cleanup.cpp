#include "host/output/signal_cleanup.h"

#include <signal.h>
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

void removeAndEnd(int signal) {
  for (std::atomic<const char *> &slot : temporaryFiles) {
    if (const char *path = slot.load()) unlink(path);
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

void releaseTemporaryFile(const char *path) {
  for (std::atomic<const char *> &slot : temporaryFiles) {
    const char *registered = path;
    slot.compare_exchange_strong(registered, nullptr);
  }
}

}  // namespace sepfmt::host
