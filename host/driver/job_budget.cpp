#include "host/driver/job_budget.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace sepfmt::host {

namespace {

constexpr unsigned long long MiB = 1024 * 1024;
// The address space glibc reserves for each malloc arena past the first
// on a 64-bit system (HEAP_MAX_SIZE); a thread that finds the arenas taken
// may get one of its own.
constexpr unsigned long long ArenaReserve = 64 * MiB;
// A loaded copy of the plug-in with its module heap, and a job's chunks:
// their records and the output they make, a few MiB at most.
constexpr unsigned long long CopyAndChunks = 16 * MiB;
// Parsed records take a few times the bytes they were parsed from.
constexpr unsigned long long RecordsPerPieceByte = 4;
// Thread stack size when none can be learnt (glibc's default without a
// stack limit).
constexpr unsigned long long FallbackStack = 8 * MiB;

unsigned long long threadStack() {
  pthread_attr_t attributes;
  std::size_t size = 0;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size != 0 ? size : FallbackStack;
}

// The address space the process has mapped now; 0 when unknown.
unsigned long long mappedNow() {
  std::FILE *statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  return read ? pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

JobBudget jobsWithinAddressSpace(unsigned jobs, std::size_t pieceBytes,
                                 std::size_t piecesPerThread) {
  jobs = std::max(jobs, 1U);
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {jobs, 0};
  const unsigned long long stack = threadStack();
  const unsigned long long worker = stack + ArenaReserve + CopyAndChunks;
  const unsigned long long parser =
      stack + ArenaReserve + piecesPerThread * pieceBytes * RecordsPerPieceByte;
  // A parser comes with every two jobs: each job is charged half of one.
  const unsigned long long perJob = worker + parser / 2;
  const unsigned long long mapped = mappedNow();
  const unsigned long long free = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
  // The first job keeps room for what it needs alone.
  const unsigned long long room = free > perJob ? free - perJob : 0;
  const unsigned long long fit = 1 + room / perJob;
  return {static_cast<unsigned>(std::min<unsigned long long>(jobs, fit)),
          static_cast<unsigned long long>(limit.rlim_cur)};
}

}  // namespace sepfmt::host
