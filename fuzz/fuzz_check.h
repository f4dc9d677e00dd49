// The harnesses' own assertions: a broken promise of the plug-in is reported
// like a crash, so libFuzzer keeps the input that shows it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace sepfmt::fuzz {

[[noreturn]] inline void promiseBroken(const char *what, const char *file, int line) {
  std::fprintf(stderr, "%s:%d: the plug-in broke its promise: %s\n", file, line, what);
  std::abort();
}

// With SEPFMT_FUZZ_SHOW set, a harness tells on stderr what an input did
// (the statuses and the output), for a person replaying one input.
inline bool showingRuns() {
  static const bool showing = std::getenv("SEPFMT_FUZZ_SHOW") != nullptr;
  return showing;
}

}  // namespace sepfmt::fuzz

#define FUZZ_REQUIRE(condition)                                                      \
  do {                                                                               \
    if (!(condition)) ::sepfmt::fuzz::promiseBroken(#condition, __FILE__, __LINE__); \
  } while (false)
