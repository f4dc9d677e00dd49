// How many jobs of a parallel export fit the address space the process may
// still take (RLIMIT_AS, `ulimit -v`). Each job beyond the first takes a
// thread's stack, a malloc arena of its own, a loaded copy of the plug-in,
// and the ranges it holds: their bytes, records and output; the first job
// keeps room for what one job alone needs. With no limit every job fits.
#pragma once

#include <cstddef>

#include "host/report/report_model.h"

namespace sepfmt::host {

struct JobBudget {
  unsigned jobs;             // at most the jobs asked, at least 1
  unsigned long long limit;  // the address space limit, in bytes (0: none)
};

// The data bytes a job beyond the first needs to pay for itself: its
// thread, its copy of the plug-in and its ranges cost a job about this
// many bytes' worth of exporting, in CPU time, once over.
inline constexpr unsigned long long DataBytesPerExtraJob = 8ull << 20;

// The cores on which one job (its reader, export and writer threads) is
// as fast as several: one. On two, two jobs that each parse and export
// their own ranges take 0.6x one job's wall time and no more CPU.
inline constexpr unsigned OneJobsCores = 1;

// Jobs on a PostgreSQL query read in ranges of its key, at most: the
// server's side of each range is a connection of its own.
inline constexpr unsigned MaxDatabaseJobs = 8;
// By default, a job for every this many ranges of a query's key; fewer
// than two jobs' worth are read whole, on one job, as the connections and
// plug-in copies of a second job cost more than it saves.
inline constexpr std::size_t KeyRangesPerDefaultJob = 8;
inline constexpr std::size_t DefaultJobsLeastKeyRanges = 2 * KeyRangesPerDefaultJob;

// The default jobs on `ranges` ranges of a query's key, up to `jobs`.
unsigned defaultJobsOnKeyRanges(unsigned jobs, std::size_t ranges);

// The jobs that pay on the report's data, up to `cores`: one for each
// DataBytesPerExtraJob of a CSV or JSON Lines data file beyond the first;
// up to MaxDatabaseJobs for a PostgreSQL query with a "key" (see
// defaultJobsOnKeyRanges once its ranges are known); one on OneJobsCores core,
// and for a grid report, inline data, a pipe, and any other
// database query, whose rows are not known before they are read.
unsigned jobsThatPay(const ReportModel &report, unsigned cores);

// Each job holds two ranges of about `pieceBytes`.
JobBudget jobsWithinAddressSpace(unsigned jobs, std::size_t pieceBytes);

}  // namespace sepfmt::host
