#include "host/output/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace sepfmt::host {

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

// A few files at a time: the export and an options file being saved.
constexpr int SlotCount = 4;
std::atomic<const char *> temporaryFiles[SlotCount];
static_assert(std::atomic<const char *>::is_always_lock_free);

void removeAndEnd(int signal) {
  for (std::atomic<const char *> &slot : temporaryFiles) {
    if (const char *path = slot.load()) unlink(path);
  }
  // The signal's own action now: the process ends as the signal says.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signal);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(signal);
}

void installHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (const int signal : CleanupSignals) {
    struct sigaction previous {};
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
  sigset_t mask;
  sigemptyset(&mask);
  for (const int signal : CleanupSignals) sigaddset(&mask, signal);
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
