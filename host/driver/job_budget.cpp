#include "host/driver/job_budget.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
// A loaded copy of the plug-in with its module heap.
constexpr unsigned long long CopyBytes = 16 * MiB;
// A range takes its bytes, the records parsed from them (a few times as
// many) and the output they make.
constexpr unsigned long long RangePerByte = 6;
constexpr unsigned long long RangesPerJob = 2;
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

unsigned jobsThatPay(const ReportModel &report, unsigned cores) {
  if (cores <= OneJobsCores || report.gridMode) return 1;
  // A query read in ranges of its key: the ranges it has, which it learns
  // only from the server, decide (see openRangeSupply).
  if (report.data.source == DataSource::Postgres && !report.data.key.empty())
    return std::min(cores, MaxDatabaseJobs);
  if (report.data.source != DataSource::Csv && report.data.source != DataSource::JsonLines)
    return 1;
  struct stat info {};
  if (stat(report.data.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 1;
  const unsigned long long extra =
      static_cast<unsigned long long>(info.st_size) / DataBytesPerExtraJob;
  return static_cast<unsigned>(std::min<unsigned long long>(std::max(cores, 1U), 1 + extra));
}

unsigned defaultJobsOnKeyRanges(unsigned jobs, std::size_t ranges) {
  return static_cast<unsigned>(
      std::clamp<std::size_t>(ranges / KeyRangesPerDefaultJob, 1, std::max(jobs, 1U)));
}

JobBudget jobsWithinAddressSpace(unsigned jobs, std::size_t pieceBytes) {
  jobs = std::max(jobs, 1U);
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {jobs, 0};
  const unsigned long long stack = threadStack();
  const unsigned long long perJob =
      stack + ArenaReserve + CopyBytes + RangesPerJob * RangePerByte * pieceBytes;
  const unsigned long long mapped = mappedNow();
  const unsigned long long free = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
  // The first job keeps room for what it needs alone.
  const unsigned long long room = free > perJob ? free - perJob : 0;
  const unsigned long long fit = 1 + room / perJob;
  return {static_cast<unsigned>(std::min<unsigned long long>(jobs, fit)),
          static_cast<unsigned long long>(limit.rlim_cur)};
}

}  // namespace sepfmt::host
