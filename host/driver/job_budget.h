// How many jobs of a parallel export fit the address space the process may
// still take (RLIMIT_AS, `ulimit -v`). Each job beyond the first takes a
// thread's stack, a malloc arena of its own, a loaded copy of the plug-in
// with its chunks, and its share of the parsing threads; the first job
// keeps room for what one job alone needs. With no limit every job fits.
#pragma once

#include <cstddef>

namespace sepfmt::host {

struct JobBudget {
  unsigned jobs;             // at most the jobs asked, at least 1
  unsigned long long limit;  // the address space limit, in bytes (0: none)
};

// A thread parses beside every two jobs, with `piecesPerThread` pieces of
// `pieceBytes` ahead.
JobBudget jobsWithinAddressSpace(unsigned jobs, std::size_t pieceBytes,
                                 std::size_t piecesPerThread);

}  // namespace sepfmt::host
