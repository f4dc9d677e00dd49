// Threads that leave signals to the caller's thread: the signal mask a
// thread is started with is the one in force where it is started, so the
// signals are held back around the start and the caller's mask restored.
//
// A thread starts with every signal held back, also one it takes later:
// a signal that lands on a thread before the thread's start-up is done
// (a sanitizer's runtime sets up its own state for it first) may find
// that state unready and crash in the handler. The thread takes its
// signals itself, as its first step, with takeSignalsOnThisThread.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace sepfmt::host {

class SignalsHeldForNewThreads {
 public:
  SignalsHeldForNewThreads() {
    sigset_t held;
    sigfillset(&held);
    pthread_sigmask(SIG_SETMASK, &held, &saved_);
  }
  ~SignalsHeldForNewThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeldForNewThreads(const SignalsHeldForNewThreads &) = delete;
  SignalsHeldForNewThreads &operator=(const SignalsHeldForNewThreads &) = delete;

 private:
  sigset_t saved_;
};

// The calling thread takes `signals` from now on.
inline void takeSignalsOnThisThread(std::initializer_list<int> signals) {
  sigset_t taken;
  sigemptyset(&taken);
  for (const int signal : signals) sigaddset(&taken, signal);
  pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
}

}  // namespace sepfmt::host
