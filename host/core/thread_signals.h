// Threads that leave signals to the caller's thread: the signal mask a
// thread is started with is the one in force where it is started, so the
// signals are held back around the start and the caller's mask restored.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace sepfmt::host {

class SignalsHeldForNewThreads {
 public:
  // Every signal but `taken` is held back for a thread started meanwhile.
  explicit SignalsHeldForNewThreads(std::initializer_list<int> taken = {}) {
    sigset_t held;
    sigfillset(&held);
    for (const int signal : taken) sigdelset(&held, signal);
    pthread_sigmask(SIG_SETMASK, &held, &saved_);
  }
  ~SignalsHeldForNewThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeldForNewThreads(const SignalsHeldForNewThreads &) = delete;
  SignalsHeldForNewThreads &operator=(const SignalsHeldForNewThreads &) = delete;

 private:
  sigset_t saved_;
};

}  // namespace sepfmt::host
