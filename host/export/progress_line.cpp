/*
 * Keeps one status line on standard error current by redrawing it in place, and wipes it at the
 * end so that later messages start on an empty line.
 */
#include "host/export/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace sepfmt::host {

namespace {

constexpr auto Delay = std::chrono::seconds(1);
constexpr auto Interval = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine()
    : enabled_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), lastDrawn_(start_) {}

void ProgressLine::update(unsigned long long records, double fraction) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // lastDrawn_ starts equal to start_, so the first drawing waits for Delay alone; later ones are
  // spaced by Interval.
  if (now - start_ < Delay || now - lastDrawn_ < Interval) return;
  lastDrawn_ = now;
  shown_ = true;
  // A negative fraction means the total is unknown.
  if (fraction >= 0) {
    std::fprintf(stderr, "\rsepfmt-export: %llu records, %3d%% of the data", records,
                 static_cast<int>(fraction * 100));
  } else {
    std::fprintf(stderr, "\rsepfmt-export: %llu records", records);
  }
  std::fflush(stderr);
}

void ProgressLine::finish() {
  if (!shown_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace sepfmt::host
